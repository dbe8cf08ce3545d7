// Temporary files that must not outlive an interrupted program: the result
// files of a run are written under temporary names and put in place at its
// end, so that Ctrl+C, a termination request or a closed console leaves the
// earlier results as they were and no half-written file behind.
#pragma once

#include <string>

// Notes a temporary file, or forgets it once it is in place or removed. At
// most kMaxTemporaryFiles are noted at a time; more are not removed by an
// interruption.
inline constexpr int kMaxTemporaryFiles = 16;
void NoteTemporaryFile(const std::string& path);
void ForgetTemporaryFile(const std::string& path);

// Removes every noted file. Safe to call from a signal handler.
void RemoveNotedTemporaryFiles();

// From now on an interruption (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C,
// Ctrl+Break and closing the console) removes the noted files and ends the
// program as the interruption would have. Front ends call it once.
void RemoveTemporaryFilesWhenInterrupted();
