// What the command line tells after a run: the files written, one summary
// line, and the notices about a run that did what was asked but perhaps not
// what was meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "optimize/OptimizationRun.h"
#include "optimize/RunSetup.h"

// A size as the window shows it and, below 10 MB, its exact bytes:
// "7 kB (7003 bytes)", "24 MB".
std::string SizeWithBytes(int64_t bytes);

// One line per file written, in the order the results are offered: its size
// and its name.
std::vector<std::string> ResultListing(const RunOutcome& outcome);

// With the hot-spot page written: the five functions with the most self
// time and the five statements with the most total time, each with its share
// of the time in functions or in statements; a long statement is cut to fit
// a terminal's line.
std::vector<std::string> HotSpotLines(const RunOutcome& outcome);

// The input's size and lines, the lines kept, what the analyses found, the
// trace's time span and the run's own time and speed.
std::string SummaryLine(const RunOutcome& outcome, const RunPlan& plan, int64_t inputBytes, double seconds);

// After a completed run: a start time or text never met, a pass ended by
// the size cap, an input in which nothing looked like a trace.
std::vector<std::string> RunNotices(const RunOutcome& outcome, const RunPlan& plan);

// After an empty input.
std::string EmptyInputNotice(const RunPlan& plan);

// Before a run: settings that are not read although the user may think they
// are (the user's Sifteron.ini set aside, a pattern list no run reads).
std::vector<std::string> SettingsNotices(const SettingsOrigin& origin, const RunFields& fields,
                                         const Settings& settings);
