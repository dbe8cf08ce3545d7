// Small routines shared by the windows, the command line and the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The size of a file in bytes (64-bit), also of one that is read-only or held
// open by another program; 0 only when it does not exist or cannot be examined.
int64_t FileSizeOf(const std::string& path);

// Bytes as text: up to 3 MiB in whole kB, above that in whole MB, each
// rounded to the nearest whole number with ties to the even neighbour.
std::string SizeText(int64_t bytes);

// The folder part of a file name: everything up to and including its last
// backslash, slash or colon; empty when it has none.
std::string FolderOfFile(const std::string& path);

// The name the main window offers for the optimized log: the input's folder
// (FolderOfFile) + "res_" + its file name.
std::string DefaultOutputName(const std::string& inputName);

// The short version of the program, such as "1.3": on Windows from the
// FileVersion of the executable's version resource, elsewhere (and when the
// resource is missing) the version built in.
std::string VersionText();

// A full version such as "1.3.0.0" cut before the first '.' found from the
// third character on, or before the last character when there is none:
// "1.3.0.0" gives "1.3", "1.23.0.0" gives "1.23", "12.3.0.0" gives "12".
std::string ShortVersionText(std::string_view fullVersion);

// Texts kept out of plain sight in the program file are stored as three bytes
// per character whose XOR with 0xB7 is the character. A final group of two
// bytes counts as if a zero byte followed; a final single byte is ignored.
std::string Unscramble(std::string_view stored);

// Unscramble into a buffer owned by this routine: the text stays valid until
// the next call, which overwrites it.
const char* UnscrambleToBuffer(std::string_view stored);

// A command as the registry holds it for a file type, split into the
// program and its parameters: a program in double quotes ends at the next
// quote, and its parameters start after the one character (normally a blank)
// that follows, with every double quote removed; otherwise the program ends
// at the first blank.
struct CommandParts {
    std::string program;
    std::string parameters;
};
CommandParts SplitBrowserCommand(std::string_view registered);
