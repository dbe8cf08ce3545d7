// The optimization run: one pass over a trace that writes the optimized log,
// feeds the business-function and SQL analyses with every line before any
// filter, and writes the reports beside the optimized log at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/HotSpotsPage.h"
#include "app/ExtraSettings.h"
#include "optimize/RunFiles.h"
#include "optimize/TraceGrammar.h"

// The options of one run, fixed when it starts. The option fields carry the
// names of their settings keys.
struct OptimizeOptions {
    std::string inputAsTyped;  // the input field's text; the reference header holds it
    std::string inputPath;     // StripQuotes of inputAsTyped
    std::string outputPath;
    bool ExcludeNonsence = true;
    bool ExcludeTime = false;
    bool ExcludeModule = true;
    bool ExcludeDumping = false;
    bool BuildRefFile = false;
    bool FunctionHierarchy = true;
    bool SQLList = true;
    int32_t maxSizeKB = 0;       // 0 or less: no cap
    std::string timeFrom = "00:00:00";
    std::string textFrom;
    std::string FuncAddText{kDefaultFuncAddText};
    std::string SQLsAddText{kDefaultSQLsAddText};
    bool ExportAllFuncCalls = false;
    bool ExportFuncSummary = true;
    bool SQL_DetailStatements = false;
    // The hot-spot page beside the reports, and its tables as CSV files.
    bool HotSpotsReport = false;
    bool HotSpotsCsv = false;
};

// The text files written by the last run, in the order the results are offered.
struct ResultFiles {
    std::string outputFile;
    std::string funcsFile;
    std::string sqlsFile;
    std::string hotSpotsFile;  // the hot-spot page
};

// A message for the user: its text and the caption of its box, and where
// known the file it concerns and the system's reason.
struct RunMessage {
    std::string text;
    std::string caption;
    std::string path;
    std::string reason;
};

// The whole message on one line: the text, then the file in quotes and the
// reason, where known ("Cannot open input file 'trace.log': No such file or
// directory").
std::string MessageLine(const RunMessage& message);

// What a message box shows: the fixed texts of a run that cannot start, as
// they stand; every other message whole.
std::string BoxText(const RunMessage& message);

// "Errior" is the caption users have always seen on these two boxes; it is
// kept as it is on purpose.
inline const RunMessage kCannotOpenInput{"Cannot open input file", "Error", {}, {}};
inline const RunMessage kCannotOpenOutput{"Cannot open output file", "Errior", {}, {}};
inline const RunMessage kCannotCreateFile{"Cannot create a file", "Errior", {}, {}};

enum class RunStatus {
    Completed,         // the pass ran to the end of the input or the cap
    EmptyInput,        // nothing to read: every file closed, no message
    InputNotOpened,    // nothing created
    OutputNotCreated,  // nothing created
    Failed,            // a read, write or pattern-list error; `error` says which
};

struct RunOutcome {
    RunStatus status = RunStatus::Failed;
    RunMessage error;                 // set unless Completed or EmptyInput
    std::vector<RunMessage> notices;  // things the user should know; the run went on
    ResultFiles results;
    std::string referenceFile;        // empty when none was written
    std::vector<std::string> hotSpotsCsvFiles;  // the hot-spot tables as CSV, as written
    HotSpotLeaders hotSpots;          // the first rows of the hot-spot page's tables
    // The suffixes the report names were made with, empty for a report the
    // run did not name; see ApplyUsedSuffixes.
    std::string usedFuncAddText;
    std::string usedSQLsAddText;
    int64_t totalTraceMs = 0;
    double TotalTraceSeconds = 0.0;
    int64_t bytesRead = 0;
    int64_t linesCut = 0;
    int64_t linesWritten = 0;
    // What the pass met, for a front end that sums the run up. The counts
    // are those of the analyses that ran.
    bool startTimeMet = true;   // no start time was asked for, or a line met it
    bool startTextMet = true;   // the same for the start text
    bool capReached = false;    // the size cap ended the pass before the end of the input
    TraceTime firstStamp;       // the first readable stamp; unset when no line had one
    TraceTime lastStamp;        // the stamp of the last analysed event
    int64_t functionCalls = 0;  // calls handed to the business-function analysis
    int64_t functionsCalled = 0;  // distinct business functions among them
    int64_t statementRuns = 0;    // statement executions the SQL analysis recorded
    int64_t statementKeys = 0;    // distinct statement keys among them
};

// What the run shows while it works. Progress gets the percentage read and
// the status text ("  42%"), only when the text changes, and an empty text
// when the pass is over. Problem gets the messages the window shows at once
// (a report file that cannot be created); the run then goes on.
struct RunObserver {
    std::function<void(int percent, const std::string& text)> Progress;
    std::function<void(const RunMessage& message)> Problem;
};

struct RunEnvironment {
    FileSystemAccess* files = nullptr;        // nullptr: the real files
    std::vector<std::string> patternFiles;    // tried in order; the first that exists is read
    size_t windowSize = 0;                    // 0: the default read window
    std::optional<double> today;              // the date the stamps are put on; default: today
};

// The report names: the suffix is inserted before the last four characters
// of the output name, whatever they are, when its file part has at least
// four; a shorter file part ("out", "null") gets the suffix at its end, so
// that every result file lies in the output's folder.
std::string ReportFileName(const std::string& outputPath, const std::string& suffix);
// The place in the output name where ReportFileName inserts a suffix.
size_t ReportNamePlace(const std::string& outputPath);
// The output name with everything from that place on replaced by `ending`
// (res_jdedebug.log and "_hotspots.html" give res_jdedebug_hotspots.html).
std::string ReportFileNameEndingIn(const std::string& outputPath, std::string_view ending);

// The endings of the hot-spot page and of its tables as CSV files.
inline constexpr std::string_view kHotSpotsPageEnding = "_hotspots.html";
inline constexpr std::string_view kHotSpotsFunctionsCsvEnding = "_hotspots_funcs.csv";
inline constexpr std::string_view kHotSpotsStatementsCsvEnding = "_hotspots_sqls.csv";

// Whole seconds of a millisecond count, halves to the even neighbour.
int64_t RoundedSeconds(int64_t ms);

// The suffix a report is named with: the setting, or its default when the
// setting is empty.
std::string ReportSuffix(const std::string& setting, std::string_view defaultSuffix);

// Runs the whole pass. `extra` is read for the report options.
RunOutcome RunOptimization(const OptimizeOptions& options, const ExtraSettings& extra,
                           const RunEnvironment& environment, const RunObserver& observer);

// A report named with the default suffix because the setting was empty makes
// that default the setting, which the next save keeps.
void ApplyUsedSuffixes(const RunOutcome& outcome, ExtraSettings& extra);
