// What the temporary-file registry needs of the platform.
#pragma once

// Longest name a slot holds, zero byte included.
inline constexpr unsigned kMaxTemporaryPathLength = 4096;

// Removes a file by name; usable in a signal handler (POSIX) or in a console
// control handler (Windows), where the file may still be open.
void RemoveFileNow(const char* path);
