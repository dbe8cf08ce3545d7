// Thin wrappers over the platform's file calls that the portable core needs.
// Paths are 8-bit text in the system's code page, as the ...A calls take them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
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

// True when both names lead to the same file: the same existing file, or,
// where one of them does not exist yet, the same CanonicalName.
bool IsSameFile(const std::string& a, const std::string& b);

// The size of a file without opening it, so that a file another program holds
// open or locked still answers; nothing when it cannot be examined.
std::optional<int64_t> FileSizeOnDisk(const std::string& path);

// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// A stand-in for FileExists (or a folder test) that decisions take, so that
// tests can answer for the file system.
using FileTest = std::function<bool(const std::string& path)>;

// Copies a file to a name that no file has yet; an existing file there is
// never overwritten. False when nothing was copied.
bool CopyFileIfAbsent(const std::string& from, const std::string& to);

// The folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

// The system's reason for the last file call of this thread that failed,
// as text ("No such file or directory").
std::string LastSystemError();

// What a name stands for: nothing, a file on a disk, a folder, or something
// else (a device such as /dev/null or NUL, a pipe).
enum class PathKind { Missing, File, Folder, Other };
PathKind KindOfPath(const std::string& path);

// The name by which two spellings of one file compare equal, whether or not
// the file exists: the resolved full path of its folder and its own name
// (on Windows without regard to letter case).
std::string CanonicalName(const std::string& path);

// Why the existing file at `path` may not be replaced: it is read-only (also
// for a user whom the system would let write it), or another program holds
// it. Empty when it may be replaced.
std::string ReplaceRefusal(const std::string& path);

// A new file beside `path`, open for binary writing, that will take the
// place of `path` when complete (PutInPlace); it gets the permissions of the
// file it replaces. Until then an interruption of the program removes it
// (TemporaryFiles.h). Nothing when the folder takes no new file.
std::FILE* CreateReplacement(const std::string& path, std::string& temporaryName);

// Puts the closed replacement in the place of `path` in one step: afterwards
// `path` holds either the new content or, on failure, its old one.
bool PutInPlace(const std::string& temporaryName, const std::string& path);

// Removes a replacement that is not to be used.
void DiscardReplacement(const std::string& temporaryName);

// Cuts an existing file to length 0 while other programs go on reading and
// writing it. False when it cannot be opened or cut.
bool EmptyFile(const std::string& path);

// Opens an existing device or pipe for binary writing.
std::FILE* OpenDeviceForWriting(const std::string& path);

// Gives the file the content `bytes` in one step: they go to a new file in the
// same folder, which is flushed to the disk and then takes the old file's
// place. A read-only file (also for a user whom the system would let write
// it), a folder that cannot take a new file and a full disk leave the old
// file untouched and answer false.
// Where the folder takes no new file but the file itself may be written (the
// Windows folder for a user who may change jde.ini), the file is rewritten
// in place instead, from the bytes given, and gets its earlier content back
// when that fails.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// What writing a new file beside `path` and moving it over `path` came to.
enum class Replacement { Done, Refused, NoNewFile };
Replacement ReplaceWithNewFile(const std::string& path, std::string_view bytes);

// Writes `bytes` over the existing file from its start and cuts it there;
// when that fails, writes `earlier` back the same way. False on failure.
bool RewriteInPlace(const std::string& path, std::string_view bytes, std::string_view earlier);
