// Thin wrappers over the platform's file calls that the portable core needs.
// Paths are 8-bit text in the system's code page, as the ...A calls take them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Opens an existing file for binary reading, letting other programs go on
// reading and writing it (the client keeps writing its trace).
std::FILE* OpenSharedForReading(const std::string& path);

// Writes all bytes to an open binary file without stdio's own buffering
// (the caller gathers large blocks). False when not all could be written.
bool WriteToFile(std::FILE* file, const char* data, size_t size);

// Reads up to `capacity` bytes of a file opened for reading and never read
// through stdio otherwise; `count` is 0 at its end. False on a read error.
bool ReadFromFile(std::FILE* file, char* buffer, size_t capacity, size_t& count);

// The whole file's bytes; nothing when it cannot be opened or read to the end.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Size in bytes of an open file (64-bit), or -1.
int64_t OpenFileSize(std::FILE* file);

// True for a file on a disk, false for a device or a pipe.
bool IsRegularFile(std::FILE* file);

// True when both names lead to the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

// The size of a file without opening it, so that a file another program holds
// open or locked still answers; nothing when it cannot be examined.
std::optional<int64_t> FileSizeOnDisk(const std::string& path);

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);

// The folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

// Gives the file the content `bytes` in one step: they go to a new file in the
// same folder, which is flushed to the disk and then takes the old file's
// place. A read-only file (also for a user whom the system would let write
// it), a folder that cannot take a new file and a full disk leave the old
// file untouched and answer false.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);
