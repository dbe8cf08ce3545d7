// The hot-spot page through the whole pass: random traces whose true figures
// are known, checked against the CSV tables and the two reports; the
// reports stay as they are with the page on; the page's files and their
// names.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ReportFormat.h"
#include "optimize/OptimizationRun.h"
#include "tests/TraceFolder.h"

namespace {

// Deterministic for each seed, so every generated trace and its truth can be reproduced.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t Below(uint32_t n) {
        // Each draw advances the state by a fixed step, then mixes its bits with two xor-shift and
        // multiply rounds.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Takes the top 32 mixed bits times n, shifted down 32, giving a value in [0, n) without a
        // modulo. For example, 0x80000000 with n = 4 gives 2.
        return static_cast<uint32_t>(((z ^ (z >> 31)) >> 32) * n >> 32);
    }

private:
    uint64_t state_;
};

// What a generated trace holds, known while it is written.
struct Truth {
    // Counted when the call line is written, whether or not the call ever returns.
    std::map<std::string, int64_t> calls;
    std::map<std::string, int64_t> totalMs;   // of returned calls
    std::set<std::string> selfCalling;        // called while open already
    int64_t functionsMs = 0;                  // returned calls not within another returned call
    std::map<std::string, std::pair<int64_t, int64_t>> statements;  // key: executions, ms
};

std::string Stamp(int64_t clockMs) {
    // Wraps at 86,400,000 ms, so a clock past midnight prints from 00:00 again: 86,401,230 prints
    // as 00:00:01.230.
    const int64_t ofDay = clockMs % 86'400'000;
    char text[64];
    std::snprintf(text, sizeof text, "Dec 12 %02d:%02d:%02d.%03d\t7063/6959 MAIN_THREAD\t  ",
                  static_cast<int>(ofDay / 3'600'000), static_cast<int>(ofDay / 60'000 % 60),
                  static_cast<int>(ofDay / 1000 % 60), static_cast<int>(ofDay % 1000));
    return text;
}

// Nested calls, some of functions that call themselves directly or round
// others; one call in ten never returns; statements inside and
// outside calls; stamps in steps of 10 ms, so that the reports' two
// decimals are exact; odd seeds run past midnight.
std::string RandomTrace(uint64_t seed, Truth& truth) {
    Random random(seed);
    // Odd seeds start at 23:55:00 and even seeds at 08:00:00. With up to 390 ms per line, the odd
    // traces cross midnight.
    int64_t clock = (seed % 2 ? 23 * 3600 + 55 * 60 : 8 * 3600) * int64_t{1000};
    struct Frame {
        std::string name;
        int64_t start;
        bool returns;
        bool withinReturning;  // a call around it returns
    };
    std::vector<Frame> stack;
    std::string trace;
    // Each stamped line first moves the clock on by 0 to 390 ms, in steps of 10.
    const auto line = [&](const std::string& message) {
        clock += 10 * random.Below(40);
        trace += Stamp(clock) + message + "\r\n";
    };
    // A frame that never returns writes no return line and adds no time to the truth. The level
    // printed is the depth the frame had before it was popped.
    const auto close = [&] {
        const Frame frame = stack.back();
        stack.pop_back();
        if (!frame.returns) return;
        const int level = static_cast<int>(stack.size()) + 1;
        line("Return value is 0 for " + frame.name + ". (BSFNLevel = " + std::to_string(level) + ")");
        truth.totalMs[frame.name] += clock - frame.start;
        // Only outermost returned calls are summed, so nested time is not counted twice. The test
        // compares this sum with the sum of the CSV's self_ms column.
        if (!frame.withinReturning) truth.functionsMs += clock - frame.start;
    };
    // The draw r picks the event: below 30 a call (while the depth is under 12), below 55 a
    // return, below 75 a statement, below 90 an exit line, and otherwise an unstamped variable
    // line. A draw whose condition fails falls through to the next branch.
    for (int step = 0; step < 4000; ++step) {
        const uint32_t r = random.Below(100);
        if (r < 30 && stack.size() < 12) {
            // Functions named after their level never call themselves; R0 and R1 often do.
            const std::string name = random.Below(4) == 0
                                         ? std::string("R").append(std::to_string(random.Below(2)))
                                         : std::string("L").append(std::to_string(stack.size() + 1)).append("_").append(std::to_string(random.Below(3)));
            // A name already open anywhere on the stack counts as self-calling, and the total
            // checks skip it.
            for (const Frame& open : stack)
                if (open.name == name) truth.selfCalling.insert(name);
            // A call lies within a returning call when its direct caller returns or itself lies
            // within one.
            const bool within = !stack.empty() && (stack.back().returns || stack.back().withinReturning);
            line("Calling Business function " + name + " for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = " +
                 std::to_string(stack.size() + 1) + ")");
            // Nine calls in ten return.
            stack.push_back({name, clock, random.Below(10) != 0, within});
            ++truth.calls[name];
        } else if (r < 55 && !stack.empty()) {
            close();
        } else if (r < 75) {
            // The statement key drops the "*" and the WHERE value, so all queries on one table
            // share a key. Their time runs from the SELECT stamp to the result stamp, two clock
            // steps later.
            const std::string table = std::string("T").append(std::to_string(random.Below(5)));
            line("SELECT * FROM PRODDTA." + table + " WHERE ( A = " + std::to_string(random.Below(999)) + " )");
            const int64_t start = clock;
            line("Entering JDB_Fetch");
            line(random.Below(4) ? "Fetched the record (hRequest 1)" : "No More Data found.");
            auto& [executions, ms] = truth.statements["SELECT FROM PRODDTA." + table];
            ++executions;
            ms += clock - start;
        } else if (r < 90) {
            line("Exiting JDB_Fetch with Success");
        } else {
            // This line has no stamp and does not move the clock.
            trace += "   mnOrderNumber         [" + std::to_string(random.Below(99999)) + "]\r\n";
        }
    }
    while (!stack.empty()) close();
    return trace;
}

// The figures of a functions report block or an SQL report block by name:
// its calls and its time in hundredths of a second as printed.
std::map<std::string, std::pair<int64_t, std::string>> ReportFigures(const std::string& report, const std::string& nameLabel,
                                                                     const std::string& callsLabel,
                                                                     const std::string& timeLabel) {
    // Maps each block name to the number on the first calls line after it, and to the time text
    // before " sec" on its time line.
    std::map<std::string, std::pair<int64_t, std::string>> figures;
    std::istringstream lines(report);
    std::string text, name;
    bool countSeen = false;
    while (std::getline(lines, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // rfind(label, 0) == 0 tests whether the line starts with the label.
        if (text.rfind(nameLabel, 0) == 0) {
            name = text.substr(nameLabel.size());
            countSeen = false;
        } else if (!countSeen && text.rfind(callsLabel, 0) == 0) {
            figures[name].first = std::stoll(text.substr(callsLabel.size()));
            countSeen = true;
        } else if (text.rfind(timeLabel, 0) == 0) {
            figures[name].second = text.substr(timeLabel.size(), text.find(" sec") - timeLabel.size());
        }
    }
    return figures;
}

// Skips the heading row and splits each following row at every comma.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string text;
    std::getline(lines, text);  // the headings
    while (std::getline(lines, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(text);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    }
    return rows;
}

class HotSpotsRun : public TraceFolderTest {
protected:
    // The specified outputs of a run, by file.
    static std::map<std::string, std::string> SpecifiedOutputs(const RunOutcome& outcome) {
        std::map<std::string, std::string> files;
        for (const std::string& name : {outcome.results.outputFile, outcome.results.funcsFile, outcome.results.sqlsFile})
            if (!name.empty()) files[name] = ReadFileBytes(name);
        return files;
    }
};

TEST_F(HotSpotsRun, NumbersAgreeWithTheTraceAndTheReports) {
    options.HotSpotsReport = options.HotSpotsCsv = true;
    // Six seeds, three of which (the odd ones) cross midnight.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Truth truth;
        const RunOutcome outcome = Run(RandomTrace(seed, truth));
        ASSERT_EQ(outcome.status, RunStatus::Completed);
        ASSERT_EQ(outcome.hotSpotsCsvFiles.size(), 2u);
        const auto functionsReport =
            ReportFigures(ReadFileBytes(outcome.results.funcsFile), "Function: ", "   Calls: ", "    Time:");
        const auto sqlReport =
            ReportFigures(ReadFileBytes(outcome.results.sqlsFile), "SQL Statement: ", "        Calls: ", "         Time:");

        // function, calls, returned_calls, self_ms, total_ms, ...
        int64_t selfMs = 0;
        const auto functions = CsvRows(ReadFileBytes(outcome.hotSpotsCsvFiles[0]));
        EXPECT_EQ(functions.size(), truth.calls.size()) << "seed " << seed;
        for (const auto& row : functions) {
            const std::string& name = row[0];
            // Column 1 holds the calls, column 3 self_ms and column 4 total_ms.
            const int64_t calls = std::stoll(row[1]), self = std::stoll(row[3]), total = std::stoll(row[4]);
            EXPECT_GE(self, 0) << name << " seed " << seed;
            selfMs += self;
            EXPECT_EQ(calls, truth.calls[name]) << name << " seed " << seed;
            EXPECT_EQ(calls, functionsReport.at(name).first) << name << " seed " << seed;
            // The totals of self-calling functions are not compared with the truth.
            if (truth.selfCalling.count(name)) continue;
            EXPECT_EQ(total, truth.totalMs[name]) << name << " seed " << seed;
            // The total is compared in the report's printed form, to two decimals. This is exact
            // because every stamp is a multiple of 10 ms.
            EXPECT_EQ(FixedMs(total, 7, 2), functionsReport.at(name).second) << name << " seed " << seed;
        }
        EXPECT_EQ(selfMs, truth.functionsMs) << "seed " << seed;

        // statement, executions, total_ms, ...
        const auto statements = CsvRows(ReadFileBytes(outcome.hotSpotsCsvFiles[1]));
        EXPECT_EQ(statements.size(), truth.statements.size()) << "seed " << seed;
        for (const auto& row : statements) {
            const int64_t executions = std::stoll(row[1]), total = std::stoll(row[2]);
            EXPECT_EQ(executions, truth.statements[row[0]].first) << row[0] << " seed " << seed;
            EXPECT_EQ(total, truth.statements[row[0]].second) << row[0] << " seed " << seed;
            EXPECT_EQ(executions, sqlReport.at(row[0]).first) << row[0] << " seed " << seed;
            EXPECT_EQ(FixedMs(total, 7, 2), sqlReport.at(row[0]).second) << row[0] << " seed " << seed;
        }
    }
}

// For each mix of reports and call log, the specified outputs must be the same with the hot-spot
// page on as with it off.
TEST_F(HotSpotsRun, TheReportsStayByteForByte) {
    Truth truth;
    const std::string trace = RandomTrace(7, truth);
    const struct {
        bool functions, statements, callLog;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        options.FunctionHierarchy = c.functions;
        options.SQLList = c.statements;
        options.ExportAllFuncCalls = c.callLog;
        options.HotSpotsReport = false;
        const auto without = SpecifiedOutputs(Run(trace));
        options.HotSpotsReport = true;
        const RunOutcome outcome = Run(trace);
        EXPECT_EQ(SpecifiedOutputs(outcome), without) << c.functions << c.statements << c.callLog;
        // The page still has every function and statement.
        const std::string page = ReadFileBytes(outcome.results.hotSpotsFile);
        // Even when a report is off, the page counts all functions and statement keys from the
        // trace.
        EXPECT_NE(page.find(" calls of " + std::to_string(truth.calls.size()) + " functions"), std::string::npos);
        EXPECT_NE(page.find(" executions of " + std::to_string(truth.statements.size()) + " statement keys"),
                  std::string::npos);
    }
}

TEST_F(HotSpotsRun, ThePageIsTheSameWhateverTheReadWindow) {
    // Also where a size cap ends the pass: the page counts the lines read,
    // not the bytes the window happened to hold.
    Truth truth;
    WriteFileBytes(input, RandomTrace(8, truth));
    options.HotSpotsReport = true;
    // Cap 0 reads the whole trace, and 40 ends the pass by size. For each cap, the 64-byte and
    // 4096-byte windows must give the page that window 0 gives.
    for (const int32_t cap : {0, 40}) {
        options.maxSizeKB = cap;
        std::vector<std::string> pages;
        for (const size_t window : {size_t{64}, size_t{4096}, size_t{0}}) {
            environment.windowSize = window;
            ASSERT_EQ(Run().status, RunStatus::Completed);
            pages.push_back(ReadFileBytes(dir.Path("res_jdedebug_hotspots.html")));
        }
        EXPECT_EQ(pages[0], pages[2]) << "cap " << cap;
        EXPECT_EQ(pages[1], pages[2]) << "cap " << cap;
    }
}

TEST_F(HotSpotsRun, PageAndTablesAreNamedAfterTheOutput) {
    options.HotSpotsReport = options.HotSpotsCsv = true;
    const RunOutcome outcome = Run("Dec 12 10:00:00.000\tx\t  a\r\n");
    EXPECT_EQ(outcome.results.hotSpotsFile, dir.Path("res_jdedebug_hotspots.html"));
    EXPECT_EQ(outcome.hotSpotsCsvFiles,
              (std::vector<std::string>{dir.Path("res_jdedebug_hotspots_funcs.csv"), dir.Path("res_jdedebug_hotspots_sqls.csv")}));
    // With no statements in the trace, the statements table holds only its heading row.
    EXPECT_EQ(ReadFileBytes(outcome.hotSpotsCsvFiles[1]),
              "statement,executions,total_ms,average_ms,min_ms,max_ms,fetched,not_found,calling_functions\r\n");
    EXPECT_EQ(ReportFileNameEndingIn("C:\\out\\trace.txt", kHotSpotsPageEnding), "C:\\out\\trace_hotspots.html");
    // The page name drops the last four characters of the output's file part: "trace.txt" keeps
    // "trace", and "trace" keeps only "t".
    EXPECT_EQ(ReportFileNameEndingIn("C:\\out\\trace", kHotSpotsPageEnding), "C:\\out\\t_hotspots.html");
    // A file part shorter than four characters keeps it, as the reports do.
    EXPECT_EQ(ReportFileNameEndingIn("C:\\out\\ab", kHotSpotsPageEnding), "C:\\out\\ab_hotspots.html");

    // Without the CSV option only the page.
    options.HotSpotsCsv = false;
    EXPECT_TRUE(Run("a\r\n").hotSpotsCsvFiles.empty());
}

// A directory stands where the page would go. The run names the problem, leaves the page name
// empty, and still writes the optimized log.
TEST_F(HotSpotsRun, APageThatCannotBeCreatedIsNamedAndTheRunGoesOn) {
    options.HotSpotsReport = true;
    std::filesystem::create_directory(dir.Path("res_jdedebug_hotspots.html"));
    const RunOutcome outcome = Run("a\r\n");
    EXPECT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
    EXPECT_EQ(outcome.results.hotSpotsFile, "");
    EXPECT_EQ(ReadFileBytes(output), "a\r\n");

    // Named like the input, the page would destroy the trace.
    options.outputPath = dir.Path("jdedebug.x");
    // The output "jdedebug.x" loses ".x" and two more letters, "ug", which gives a page path of
    // "jdedeb_hotspots.html". That is the input's path, so the run creates no output and the input
    // is left intact.
    options.inputPath = options.inputAsTyped = dir.Path("jdedeb_hotspots.html");
    WriteFileBytes(options.inputPath, "keep me\r\n");
    EXPECT_EQ(RunOptimization(options, extra, environment, {}).status, RunStatus::OutputNotCreated);
    EXPECT_EQ(ReadFileBytes(options.inputPath), "keep me\r\n");
}

}  // namespace
