/*
 * Turns a finished run's outcome into the lines the command line prints: the files and their
 * sizes, one summary line, the hot-spot leaders and the notices. Each function reads the
 * RunOutcome, and where needed the RunPlan or settings, and returns text without printing it. The
 * sizes in the listing are read back from the files on disk with FileSizeOf, not taken from the
 * outcome.
 */
#include "cli/RunSummary.h"

#include <cstdio>

#include "analysis/ReportFormat.h"
#include "app/FileSystem.h"
#include "app/UnitFunctions.h"
#include "optimize/TraceGrammar.h"

namespace {

// Sizes below 10 × 1024 × 1024 = 10,485,760 bytes also show their exact byte count.
constexpr int64_t kExactBelow = 10 * 1024 * 1024;

// The singular is used only for exactly 1: 0 gives "0 lines", 1 gives "1 line", 2 gives "2 lines".
std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// Two decimals under 10 s, one from 10 s up: 3.456 gives "3.46 s" and 12.34 gives "12.3 s".
std::string Duration(double seconds) { return Fixed(seconds, seconds < 10 ? 2 : 1) + " s"; }

std::string Speed(int64_t bytes, double seconds) {
    // A time of zero or less yields no speed at all rather than a division by zero. Example:
    // 52,428,800 bytes in 2 s is 50 MB over 2 s, giving " at 25.0 MB/s".
    if (seconds <= 0) return {};
    return " at " + Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds, 1) + " MB/s";
}

}  // namespace

std::string SizeWithBytes(int64_t bytes) {
    std::string text = SizeText(bytes);
    if (bytes < kExactBelow) text += " (" + Counted(bytes, "byte", "bytes") + ")";
    return text;
}

std::vector<std::string> ResultListing(const RunOutcome& outcome) {
    std::vector<std::string> lines;
    // This order sets the listing's order: optimized log, functions report, SQL report, reference
    // file, hot-spot page, then the CSV files. A file with an empty name is skipped.
    std::vector<std::string> files{outcome.results.outputFile, outcome.results.funcsFile, outcome.results.sqlsFile,
                                   outcome.referenceFile, outcome.results.hotSpotsFile};
    files.insert(files.end(), outcome.hotSpotsCsvFiles.begin(), outcome.hotSpotsCsvFiles.end());
    for (const std::string& file : files) {
        if (file.empty()) continue;
        const int64_t bytes = FileSizeOf(file);
        const std::string exact = bytes < kExactBelow ? Counted(bytes, "byte", "bytes") : std::string();
        char line[64];
        // The sizes are right-aligned in 8 and 14 columns so that the names line up. The name is
        // appended after the buffer, so the 64-byte limit never cuts a long path.
        std::snprintf(line, sizeof line, "%8s %14s  ", SizeText(bytes).c_str(), exact.c_str());
        lines.push_back(line + file);
    }
    return lines;
}

std::vector<std::string> HotSpotLines(const RunOutcome& outcome) {
    std::vector<std::string> lines;
    // Leaders are listed only when the page was written, which a non-empty hot-spot file name
    // shows.
    if (outcome.results.hotSpotsFile.empty()) return lines;
    const auto add = [&lines](const char* title, const std::vector<HotSpotLeader>& leaders, int64_t allMs,
                              const char* one, const char* many) {
        if (leaders.empty()) return;
        lines.push_back(title);
        constexpr size_t kLongest = 90;
        for (const HotSpotLeader& leader : leaders) {
            // The share is the leader's milliseconds times 100 over the total, so 250 ms of 1000
            // gives a ratio of 25. With a total of 0 the share column stays blank instead of
            // dividing by zero.
            const std::string share = allMs > 0 ? FixedRatio(leader.ms * 100, allMs, 5, 1) + " %" : "";
            std::string name = leader.name;
            // A name over 90 characters keeps its first 87 and gets "...", so the shown name is
            // exactly 90 long.
            if (name.size() > kLongest) name = name.substr(0, kLongest - 3) + "...";
            char figures[48];
            std::snprintf(figures, sizeof figures, "  %10s s %7s  ", FixedMs(leader.ms, 0, 3).c_str(), share.c_str());
            lines.push_back(figures + name + " (" + Counted(leader.count, one, many) + ")");
        }
    };
    add("Top functions by self time (share of the time in business functions):", outcome.hotSpots.functions,
        outcome.hotSpots.functionsMs, "call", "calls");
    add("Top statements by total time (share of the time in statements):", outcome.hotSpots.statements,
        outcome.hotSpots.statementsMs, "execution", "executions");
    return lines;
}

std::string SummaryLine(const RunOutcome& outcome, const RunPlan& plan, int64_t inputBytes, double seconds) {
    std::string line = SizeText(inputBytes) + ", " + Counted(outcome.linesCut, "line", "lines") + " read, " +
                       std::to_string(outcome.linesWritten) + " kept";
    // The function counts appear only when FunctionHierarchy is on, since only then are calls
    // gathered for the report.
    if (plan.options.FunctionHierarchy) {
        line += "; " + Counted(outcome.functionsCalled, "function", "functions") + " in " +
                Counted(outcome.functionCalls, "call", "calls");
    }
    if (!outcome.results.sqlsFile.empty()) {  // the SQL analysis runs only with its report
        line += "; " + Counted(outcome.statementKeys, "statement", "statements") + " in " +
                Counted(outcome.statementRuns, "run", "runs");
    }
    if (outcome.firstStamp.IsSet()) {
        // The span the reports divide by: from the first stamp to the last
        // analysed event.
        line += "; trace " + FormatTraceDuration(outcome.firstStamp) + " to " +
                FormatTraceDuration(outcome.lastStamp) + " (" +
                std::to_string(RoundedSeconds(outcome.totalTraceMs)) + " s)";
    } else {
        line += "; no time stamps";
    }
    // The speed uses bytesRead, not inputBytes, so a pass ended early by --max-size reports the
    // speed of what it actually read.
    return line + "; took " + Duration(seconds) + Speed(outcome.bytesRead, seconds);
}

std::vector<std::string> RunNotices(const RunOutcome& outcome, const RunPlan& plan) {
    const OptimizeOptions& options = plan.options;
    std::vector<std::string> notices;
    const std::string emptyLog = ": the optimized log is empty; the reports cover the whole trace";
    if (!outcome.startTimeMet)
        notices.push_back("no line reached the start time " + options.timeFrom + " (--time-from)" + emptyLog);
    if (!outcome.startTextMet)
        notices.push_back("no line kept contained the start text " + Quoted(options.textFrom) + " (--text-from)" +
                          emptyLog);
    // At the cap, linesCut is the line where the pass stopped, so it names the place where reading
    // ended.
    if (outcome.capReached) {
        notices.push_back("the optimized log passed --max-size " + std::to_string(options.maxSizeKB) +
                          " kB at line " + std::to_string(outcome.linesCut) +
                          " of the trace: the rest was not read, and the reports cover only the lines up to there");
    }
    const bool sqlAnalysed = !outcome.results.sqlsFile.empty();
    // The input is called no trace only when all three are missing: no stamp, no call and no
    // statement run. The list then names only the analyses that ran, so a run without
    // FunctionHierarchy does not claim that no function was called.
    if (!outcome.firstStamp.IsSet() && outcome.functionCalls == 0 && outcome.statementRuns == 0) {
        std::vector<std::string> missing{"no line had a time stamp"};
        if (options.FunctionHierarchy) missing.push_back("no business function was called");
        if (sqlAnalysed) missing.push_back("no SQL statement ran");
        notices.push_back("nothing in " + Quoted(options.inputPath) + " looked like a trace: " + Listed(missing));
    }
    return notices;
}

std::string EmptyInputNotice(const RunPlan& plan) {
    return Quoted(plan.options.inputPath) + " is empty: the result files were created empty";
}

std::vector<std::string> SettingsNotices(const SettingsOrigin& origin, const RunFields& fields,
                                         const Settings& settings) {
    std::vector<std::string> notices;
    // When the user's file was set aside, the notice also says where the settings came from:
    // origin.path if that file exists, otherwise nowhere, so every key took its default.
    if (origin.userFileIgnored) {
        std::string notice = "your Sifteron.ini " + Quoted(SettingsFilePath()) +
                             " was not read: its [OPTIMIZE] section has no ExcludeNonsence key; ";
        notice += FileExists(origin.path) ? "the settings come from " + Quoted(origin.path)
                                          : "every key takes its default";
        notices.push_back(notice);
    }
    // The pattern list serves only ExcludeNonsence. With that key off, a --patterns file named on
    // the command line earns a notice.
    if (fields.patternsFile && !settings.Optimize.ExcludeNonsence)
        notices.push_back("--patterns " + Quoted(*fields.patternsFile) + " is not read: ExcludeNonsence is 0");
    return notices;
}
