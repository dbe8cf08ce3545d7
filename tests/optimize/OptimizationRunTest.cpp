/*
 * Tests of a whole optimization pass, through the fixture's Run, which takes a trace as the input
 * and runs one pass. Each test then checks the written bytes, the fields of the RunOutcome, the
 * reference file and the report files. The options, extra settings and environment live in the
 * fixture and carry over between the Runs of one test, so each case sets only what it changes.
 * FaultyFiles replaces the file access through environment.files, so that reads and writes fail on
 * demand.
 */
#include "optimize/OptimizationRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "optimize/ReferenceFile.h"
#include "tests/TraceFolder.h"

namespace {

// A trace folder whose runs write the optimized log alone.
class RunFixture : public TraceFolderTest {
protected:
    // Both reports are off so that Output() holds the optimized log alone; tests that check the
    // reports turn them back on.
    void SetUp() override {
        options.FunctionHierarchy = false;
        options.SQLList = false;
    }
};

// A stamp, a TAB, the module, a second TAB, then "- " and the message.
const std::string kTabLine = "Dec 12 10:00:00.100\t4512/3340 WRK\t- message text";
// The module follows " - " instead of a TAB; only its end is a TAB.
const std::string kDashLine = "Dec 12 10:00:00.100 - 4512/3340 MAIN_THREAD\t- message text";
// Only one separator, so any rewrite that needs the second one cannot apply.
const std::string kOneTab = "Dec 12 10:00:00.100\tno second separator";
// No stamp at all.
const std::string kPlain = "   mnOrderNumber   [12345]";

// Even with nothing excluded, "Dec 12 " is dropped: kTabLine is written from "10:00:00.100".
// Removing the module keeps what stands before it. For kDashLine that is the space after the time,
// which gives "10:00:00.100 \t- message text".
TEST_F(RunFixture, TimeAndModuleRemoval) {
    struct Case {
        bool excludeTime, excludeModule;
        std::string line, written;
    } cases[] = {
        {false, false, kTabLine, "10:00:00.100\t4512/3340 WRK\t- message text"},
        {true, true, kTabLine, "message text"},
        {true, true, kDashLine, "message text"},
        {false, true, kTabLine, "10:00:00.100\t- message text"},
        {false, true, kDashLine, "10:00:00.100 \t- message text"},
        {true, false, kTabLine, "4512/3340 WRK\t- message text"},
        {true, false, kDashLine, " 4512/3340 MAIN_THREAD\t- message text"},
        // a rewrite whose separator is missing leaves the line as it is
        {true, true, kOneTab, kOneTab},
        {false, true, kOneTab, "10:00:00.100\tno second separator"},
        {true, false, kOneTab, "no second separator"},
        {true, true, "Dec 12 10:00:00.100 no tabs", "Dec 12 10:00:00.100 no tabs"},
        // lines without a stamp are written whole
        {false, false, kPlain, kPlain},
        {true, true, kPlain + "\tx\ty", kPlain + "\tx\ty"},
    };
    for (const Case& c : cases) {
        options.ExcludeTime = c.excludeTime;
        options.ExcludeModule = c.excludeModule;
        // ASSERT rather than EXPECT, so a failed run does not go on to compare a stale output.
        ASSERT_EQ(Run(c.line + "\r\n").status, RunStatus::Completed);
        EXPECT_EQ(Output(), c.written + "\r\n") << c.line << " time " << c.excludeTime << " module " << c.excludeModule;
    }
}

// The expected output shows what one suppressed dump covers: one frame of 82 asterisks before the
// start line and three after it. Everything between is dropped, including a second start line for
// B2. The first start line is written once, as "Suppressed".
TEST_F(RunFixture, DumpBlocksAreSuppressed) {
    const std::string frame(82, '*');
    options.ExcludeDumping = true;
    options.ExcludeModule = false;
    Run("before\r\n" + frame + "\r\n*** Start dumping data structure for business function B1 x\r\n" + frame +
        "\r\nmember [1]\r\n*** Start dumping data structure for business function B2\r\n" + frame + "\r\ntail\r\n" +
        frame + "\r\nafter\r\n");
    EXPECT_EQ(Output(),
              "before\r\n*** Suppressed dumping data structure for business function B1 x\r\nafter\r\n");

    // With suppression off, a frame line is written like any other.
    options.ExcludeDumping = false;
    Run(frame + "\r\nx\r\n");
    EXPECT_EQ(Output(), frame + "\r\nx\r\n");
}

TEST_F(RunFixture, IrrelevantLinesAreDroppedCaseSensitively) {
    // CR, LF and CRLF all separate patterns, and blank ones are skipped. "ORACLE " keeps its
    // trailing space, so it drops "ORACLE usage" but not "ORACLE". Lowercase "exiting" does not
    // drop "Exiting JDB_Fetch".
    WriteFileBytes(patterns, "Entering JDB_\rORACLE \n\r\nexiting\r\n");
    options.ExcludeModule = false;
    Run("Entering JDB_Fetch\r\nORACLE usage\r\nORACLE\r\nExiting JDB_Fetch\r\nkept\r\n");
    EXPECT_EQ(Output(), "ORACLE\r\nExiting JDB_Fetch\r\nkept\r\n");

    // Only "kept" is read before the zero byte, so "Exiting JDB_Fetch" stays.
    WriteFileBytes(patterns, std::string("kept\0Exiting\r\n", 14));  // a zero byte ends the list
    Run("Exiting JDB_Fetch\r\nkept\r\n");
    EXPECT_EQ(Output(), "Exiting JDB_Fetch\r\n");

    WriteFileBytes(patterns, "\r\n\r\n");  // only empty patterns: nothing dropped
    Run("a\r\nb\r\n");
    EXPECT_EQ(Output(), "a\r\nb\r\n");
}

// A long list with a one-byte pattern, whose fingerprints could cost without
// bound, is looked for another way: the lines dropped are the same, the
// markers are found as before, and a rewritten dump start line is tested
// again.
TEST_F(RunFixture, ALongListWithAOneBytePatternDropsWhatItContains) {
    // The list holds F4100, F4107, F4114 and so on, in steps of 7. So "F4107 (index 1)" contains a
    // pattern, but F4108 does not.
    std::string list = "Q\r\n";
    for (int i = 0; i < 300; ++i) list += "Opening table F" + std::to_string(4100 + 7 * i) + "\r\n";
    WriteFileBytes(patterns, list);
    options.ExcludeDumping = true;
    options.ExcludeModule = false;
    const std::string frame(82, '*');
    const std::string block = frame + "\r\n*** Start dumping data structure for business function B1 ";
    // The first dump start line ends in "Q". Even its rewritten "Suppressed" line contains a
    // pattern, so nothing of that block is written. The second block ends in "x" and yields its
    // rewritten line.
    Run("Opening table F4107 (index 1)\r\nOpening table F4108\r\nQuery\r\nbefore\r\n" + block + "Q\r\n" + frame +
        "\r\n" + frame + "\r\n" + frame + "\r\n" + block + "x\r\n" + frame + "\r\n" + frame + "\r\n" + frame +
        "\r\nafter\r\n");
    EXPECT_EQ(Output(),
              "Opening table F4108\r\nbefore\r\n*** Suppressed dumping data structure for business function B1 "
              "x\r\nafter\r\n");
}

TEST_F(RunFixture, MissingPatternListCreatesNothing) {
    // Neither file exists. The run fails, names the first path, and leaves the earlier output as
    // it was.
    environment.patternFiles = {dir.Path("none.txt"), dir.Path("nothing.txt")};
    WriteFileBytes(output, "earlier results");
    const RunOutcome outcome = Run("a\r\n");
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_NE(outcome.error.text.find("none.txt"), std::string::npos);
    EXPECT_EQ(Output(), "earlier results");

    environment.patternFiles = {dir.Path("none.txt"), patterns};  // the first that exists is read
    EXPECT_EQ(Run("Entering JDB_x\r\nb\r\n").status, RunStatus::Completed);
    EXPECT_EQ(Output(), "b\r\n");
}

// Builds a stamped line whose module is "m". With the time and the module removed, only the
// message and CRLF remain.
std::string Timed(const std::string& hms, const std::string& message) {
    return "Dec 12 " + hms + ".000\tm\t- " + message + "\r\n";
}

// The start time is compared on a 24-hour circle. "15:00:00" is 6 hours ahead of a first stamp of
// 09:00:00, so the run waits. "22:00:00" is 13 hours after 09:00:00, which is 11 hours behind it
// across midnight, so it counts as met at once.
TEST_F(RunFixture, StartTime) {
    options.ExcludeTime = true;
    struct Case {
        std::string timeFrom;
        std::string trace;
        std::string written;
    } cases[] = {
        {"10:00:00", Timed("09:59:59", "a") + Timed("10:00:00", "b") + Timed("10:00:01", "c"), "b\r\nc\r\n"},
        // stamps jump over the start time
        {"10:00:00", Timed("09:59:59", "a") + Timed("10:00:01", "b"), "b\r\n"},
        // the trace starts after it
        {"08:00:00", Timed("09:00:00", "a") + Timed("09:00:01", "b"), "a\r\nb\r\n"},
        // across midnight
        {"23:59:00", Timed("23:58:00", "a") + Timed("00:00:01", "b"), "b\r\n"},
        // a start time still ahead of the trace waits for it
        {"15:00:00", Timed("09:00:00", "a") + Timed("09:30:00", "b"), ""},
        // ... while one less than 12 hours behind the first stamp is met at once
        {"22:00:00", Timed("09:00:00", "a"), "a\r\n"},
        // untimed lines never meet it, but follow once it is met
        {"10:00:00", "x 10:00:00\r\n" + Timed("10:00:00", "b") + "plain\r\n", "b\r\nplain\r\n"},
        {"00:00:00", Timed("01:00:00", "a"), "a\r\n"},
        {"", Timed("01:00:00", "a"), "a\r\n"},
        // not a clock time: exact text equality
        {"1x:00:00", Timed("10:00:00", "a") + "Dec 12 1x:00:00 b\r\n", "Dec 12 1x:00:00 b\r\n"},
    };
    // timeFrom is the only setting changed per case; ExcludeTime stays on for all of them.
    for (const Case& c : cases) {
        options.timeFrom = c.timeFrom;
        const RunOutcome outcome = Run(c.trace);
        EXPECT_EQ(Output(), c.written) << c.timeFrom << " on " << c.trace;
        // an empty log here means the start time was never met
        EXPECT_EQ(outcome.startTimeMet, !c.written.empty()) << c.timeFrom << " on " << c.trace;
        // No start text is set, so it counts as met in every case.
        EXPECT_TRUE(outcome.startTextMet);
    }
}

TEST_F(RunFixture, StartTextAndTimeBothHaveToBeMet) {
    options.ExcludeTime = true;
    options.textFrom = "GO";
    // Writing starts with the line that holds "GO", not after it.
    Run(Timed("09:00:00", "a") + Timed("09:00:01", "GO now") + Timed("09:00:02", "b"));
    EXPECT_EQ(Output(), "GO now\r\nb\r\n");

    // "GO" appears at 09:00:01, before the start time of 09:00:02. Writing waits for both, so it
    // begins at "b".
    options.timeFrom = "09:00:02";
    Run(Timed("09:00:00", "a") + Timed("09:00:01", "GO now") + Timed("09:00:02", "b") + Timed("09:00:03", "c"));
    EXPECT_EQ(Output(), "b\r\nc\r\n");

    // the text only in a dropped line: nothing is written
    options.timeFrom = "00:00:00";
    // The only line with "JDB_" is dropped by the fixture's pattern list, so the start text never
    // counts as met, while the start time of midnight is met.
    options.textFrom = "JDB_";
    const RunOutcome outcome = Run(Timed("09:00:00", "Entering JDB_Fetch") + Timed("09:00:01", "b"));
    EXPECT_EQ(Output(), "");
    EXPECT_TRUE(outcome.startTimeMet);
    EXPECT_FALSE(outcome.startTextMet);
}

TEST_F(RunFixture, SizeCapEndsWithTheLineThatPassesIt) {
    options.ExcludeModule = false;
    // A cap of 1 KB, which is 1024 bytes.
    options.maxSizeKB = 1;
    std::string trace;
    // Each line is 98 letters plus CRLF, so exactly 100 bytes are written per line.
    for (int i = 0; i < 100; ++i) trace += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    RunOutcome outcome = Run(trace);
    // After 10 lines, 1000 bytes have been written, which is under 1024. The 11th line brings the
    // total to 1100, which passes the cap, and the pass stops there, with linesCut = 11.
    EXPECT_EQ(Output().size(), 1100u);  // 11 lines of 100 bytes: the 11th passes 1024
    EXPECT_TRUE(outcome.capReached);
    EXPECT_EQ(outcome.linesCut, 11);

    // the line that passes the cap is the last one: the whole trace was read
    outcome = Run(trace.substr(0, 1100));
    EXPECT_EQ(Output().size(), 1100u);
    EXPECT_FALSE(outcome.capReached);

    // A cap of zero means no cap: all 100 lines, 10000 bytes.
    options.maxSizeKB = 0;
    outcome = Run(trace);
    EXPECT_EQ(Output().size(), 10000u);
    EXPECT_FALSE(outcome.capReached);
}

TEST_F(RunFixture, TheOutcomeSaysWhatTheAnalysesFound) {
    options.FunctionHierarchy = true;
    options.SQLList = true;
    const auto call = [](const std::string& hms, const std::string& name, int level) {
        return Timed(hms, "Calling Business function " + name + " for U. (BSFNLevel = " + std::to_string(level) + ")");
    };
    const auto done = [](const std::string& hms, const std::string& name, int level) {
        return Timed(hms, "Return value is 0 for " + name + ". (BSFNLevel = " + std::to_string(level) + ")");
    };
    // A is called once and B twice, giving 3 calls of 2 functions. The two SELECTs differ only in
    // the compared value and make one key with two runs. The unstamped first and last lines do not
    // move the stamps, so the span is 10:00:00 to 10:00:09.
    RunOutcome outcome = Run("no stamp\r\n" + call("10:00:00", "A", 1) + call("10:00:01", "B", 2) +
                             Timed("10:00:02", "SELECT * FROM DTA.F1 WHERE X = 1") +
                             Timed("10:00:03", "Fetched the record") + done("10:00:04", "B", 2) +
                             call("10:00:05", "B", 2) + Timed("10:00:06", "SELECT * FROM DTA.F1 WHERE X = 2") +
                             Timed("10:00:07", "No More Data found") + done("10:00:08", "B", 2) +
                             done("10:00:09", "A", 1) + "no stamp\r\n");
    EXPECT_EQ(outcome.functionCalls, 3);
    EXPECT_EQ(outcome.functionsCalled, 2);
    EXPECT_EQ(outcome.statementRuns, 2);
    EXPECT_EQ(outcome.statementKeys, 1);
    EXPECT_EQ(DurationMs(outcome.firstStamp, outcome.lastStamp), 9000);

    // Lines without stamps leave firstStamp unset and count nothing.
    outcome = Run("nothing\r\nlike a trace\r\n");
    EXPECT_FALSE(outcome.firstStamp.IsSet());
    EXPECT_EQ(outcome.functionCalls + outcome.statementRuns, 0);
}

// Reads four bytes at `at` as a little-endian signed 32-bit value. The loop starts from the
// highest byte and shifts each one in below the others. For example, bytes 19 00 00 00 in hex give
// 25.
int32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int32_t>(value);
}

TEST_F(RunFixture, ReferenceFileMapsWrittenLinesToTheInput) {
    options.BuildRefFile = true;
    options.ExcludeModule = false;
    options.inputAsTyped = "\"" + input + "\"";
    Run("first\r\n\r\nEntering JDB_x\r\nthird\nfourth");
    const std::string ref = ReadFileBytes(dir.Path("res_jdedebug.lor"));
    ASSERT_EQ(ref.size(), 1000u + 3 * 8);
    EXPECT_EQ(std::string(ref.c_str()), options.inputAsTyped);
    EXPECT_EQ(ref[999], '\0');
    const std::vector<std::pair<int, int>> records{{0, 0}, {25, 2}, {31, 3}};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Le32(ref, 1000 + 8 * i), records[i].first) << i;
        EXPECT_EQ(Le32(ref, 1004 + 8 * i), records[i].second) << i;
    }

    // The start text is never met and no line is written, so only the header remains.
    options.textFrom = "never";
    Run("a\r\n");
    EXPECT_EQ(ReadFileBytes(dir.Path("res_jdedebug.lor")).size(), 1000u);
}

TEST(ReferenceFile, RecordsThatDoNotFitAreRefused) {
    struct Sink final : OutputStream {
        std::string bytes;
        bool Write(const char* data, size_t size) override {
            bytes.append(data, size);
            return true;
        }
        bool Close() override { return true; }
    };
    // A reference is kept before the sink's ownership moves into ReferenceFile, so the written
    // bytes can still be read.
    auto sink = std::make_unique<Sink>();
    Sink& out = *sink;
    // A 1200-byte name is still written as a 1000-byte header ending in a zero byte.
    ReferenceFile file(std::move(sink), std::string(1200, 'n'));
    EXPECT_EQ(out.bytes.size(), 1000u);
    EXPECT_EQ(out.bytes[999], '\0');
    EXPECT_EQ(file.AppendRecord(INT32_MAX, 7), ReferenceFile::Append::Written);
    // An offset past INT32_MAX does not fit a 32-bit record. It is refused and nothing is written,
    // so the size stays at 1000 + 8.
    EXPECT_EQ(file.AppendRecord(int64_t{INT32_MAX} + 1, 8), ReferenceFile::Append::DoesNotFit);
    EXPECT_EQ(out.bytes.size(), 1008u);
}

TEST_F(RunFixture, ReportNamesAndClosingLines) {
    options.FunctionHierarchy = true;
    options.SQLList = true;
    options.SQLsAddText = "";
    extra.SQLsAddText = "";
    // No calls or statements occur, so each report holds only its closing line.
    const RunOutcome outcome = Run(Timed("10:00:00", "a"));
    EXPECT_EQ(outcome.results.outputFile, output);
    EXPECT_EQ(outcome.results.funcsFile, dir.Path("res_jdedebug_funcs.log"));
    EXPECT_EQ(outcome.results.sqlsFile, dir.Path("res_jdedebug_SQLs.log"));
    EXPECT_EQ(extra.SQLsAddText, "");  // the run only reads the settings
    // The run reports the suffixes it used, and ApplyUsedSuffixes copies them into the settings.
    ApplyUsedSuffixes(outcome, extra);
    EXPECT_EQ(extra.SQLsAddText, "_SQLs");  // the empty suffix is replaced and kept
    EXPECT_EQ(extra.FuncAddText, "_funcs");
    EXPECT_EQ(ReadFileBytes(outcome.results.funcsFile), "\r\n\r\nTotal processing time: 0 sec");
    EXPECT_EQ(ReadFileBytes(outcome.results.sqlsFile), "\r\n\r\nTotal processing time: 0 sec");
}

// The suffix goes before the last four characters of the name, whatever they
// are, as long as they are the file's own; a shorter file name takes it at
// its end, so no result lands in another folder.
TEST(ReportFileName, InsertedBeforeTheLastFourOfTheFileName) {
    // For example, "trace" has five characters, so the suffix goes after "t": "t_funcsrace".
    // "race" has exactly four, so the suffix goes before it. "out" has fewer than four, so the
    // suffix is appended.
    const struct {
        const char* output;
        const char* report;
    } cases[] = {
        {"res_jdedebug.log", "res_jdedebug_funcs.log"},
        {"C:\\out\\trace", "C:\\out\\t_funcsrace"},
        {"C:\\out\\race", "C:\\out\\_funcsrace"},
        {"/dev/null", "/dev/_funcsnull"},
        {"run/out", "run/out_funcs"},
        {"D:abc", "D:abc_funcs"},
        {"abc", "abc_funcs"},
        {"", "_funcs"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportFileName(c.output, "_funcs"), c.report) << c.output;
}

TEST_F(RunFixture, ResultFilesThatWouldDestroyTheInputOrEachOther) {
    const std::string trace = "keep me\r\n";
    // the output is the input itself
    options.outputPath = input;
    RunOutcome outcome = Run(trace);
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(outcome.error.text, "Cannot open output file");
    EXPECT_EQ(outcome.error.caption, "Errior");
    EXPECT_EQ(ReadFileBytes(input), trace);

    // a report named like the input, by another spelling
    options.outputPath = dir.Path("jdedebug.log");
    options.FunctionHierarchy = true;
    options.FuncAddText = "";
    // This path names its file through a detour via "x/..", and the run is still refused with the
    // input untouched.
    options.outputPath = dir.Path("x/../jdedebug.log");
    outcome = Run(trace);
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(ReadFileBytes(input), trace);

    // an output ending in "r": the reference file would be the output itself
    options.FunctionHierarchy = false;
    // The run completes and reports one problem. No reference file is made, and the output still
    // holds the trace.
    options.outputPath = dir.Path("result.lor");
    options.BuildRefFile = true;
    outcome = Run(trace);
    EXPECT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
    EXPECT_EQ(outcome.referenceFile, "");
    EXPECT_EQ(ReadFileBytes(dir.Path("result.lor")), "keep me\r\n");

    // equal suffixes: the SQL report would overwrite the functions report
    problems.clear();
    options.BuildRefFile = false;
    options.FunctionHierarchy = options.SQLList = true;
    // The functions report is created first. The SQL report would get the same name, so it is
    // refused and its path stays empty.
    options.FuncAddText = options.SQLsAddText = "_same";
    options.outputPath = dir.Path("out.log");
    outcome = Run(trace);
    EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
    EXPECT_EQ(outcome.results.funcsFile, dir.Path("out_same.log"));
    EXPECT_EQ(outcome.results.sqlsFile, "");
}

TEST_F(RunFixture, OpeningFailures) {
    options.inputPath = dir.Path("missing.log");
    // Called directly, so no trace is written before the pass, and the missing input leaves no
    // output behind.
    RunOutcome outcome = RunOptimization(options, extra, environment, {});
    EXPECT_EQ(outcome.status, RunStatus::InputNotOpened);
    EXPECT_EQ(outcome.error.text, "Cannot open input file");
    EXPECT_EQ(outcome.error.caption, "Error");
    EXPECT_FALSE(PathExists(output));

    options.inputPath = input;
    options.outputPath = dir.Path("no/such/folder/out.log");
    outcome = Run("a\r\n");
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);

    options.outputPath = output;
    options.FunctionHierarchy = true;
    // Empty input is reported as EmptyInput, but the output and the functions report are created,
    // both empty.
    outcome = Run("");
    EXPECT_EQ(outcome.status, RunStatus::EmptyInput);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(ReadFileBytes(dir.Path("res_jdedebug_funcs.log")), "");
}

TEST_F(RunFixture, ProgressEveryFiveHundredAndFirstLine) {
    // A small window: each line is 13 bytes, so 5000 lines make 65000 bytes, read through many
    // windows.
    environment.windowSize = 1024;
    std::string trace;
    for (int i = 0; i < 5000; ++i) trace += "line " + std::to_string(100000 + i) + "\r\n";
    Run(trace);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.back(), "");
    int last = -1;
    // Every entry but the last is two spaces and a percentage, strictly rising and at most 100.
    // The last entry is empty.
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        ASSERT_EQ(progress[i].substr(0, 2), "  ");
        const int percent = std::stoi(progress[i].substr(2));
        EXPECT_GT(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
    }
}

// Files that fail on demand, for the errors of a pass.
class FaultyFiles final : public FileSystemAccess {
public:
    std::string input;
    // If this is not negative, Size reports it instead of the real byte count.
    int64_t claimedSize = -1;     // a size larger than the bytes: the input shrank
    bool failReads = false;
    // Each output file gets its own budget of this many bytes.
    size_t writeLimit = SIZE_MAX; // bytes the outputs take before the disk is full

    // Bytes come out of MemoryInput at most 64 at a time. With failReads set, every Read fails at
    // once.
    std::unique_ptr<InputStream> OpenInput(const std::string&) override {
        struct Input final : InputStream {
            MemoryInput data;
            int64_t size;
            bool fail;
            Input(std::string bytes, int64_t s, bool f) : data(std::move(bytes), 64), size(s), fail(f) {}
            int64_t Size() const override { return size; }
            bool Read(char* buffer, size_t capacity, size_t& count) override {
                if (fail) return false;
                return data.Read(buffer, capacity, count);
            }
        };
        return std::make_unique<Input>(input, claimedSize >= 0 ? claimedSize : static_cast<int64_t>(input.size()),
                                       failReads);
    }

    // A write larger than what is left fails and takes nothing from the budget. Smaller writes
    // count the budget down.
    std::unique_ptr<OutputStream> CreateOutput(const std::string&) override {
        struct Output final : OutputStream {
            size_t left;
            explicit Output(size_t limit) : left(limit) {}
            bool Write(const char*, size_t size) override {
                if (size > left) return false;
                left -= size;
                return true;
            }
            bool Close() override { return true; }
        };
        return std::make_unique<Output>(writeLimit);
    }

    // No two paths count as one file, so the sameness checks never refuse a run here.
    bool SameFile(const std::string&, const std::string&) override { return false; }
};

TEST_F(RunFixture, ErrorsDuringThePassAreNeverSuccess) {
    FaultyFiles files;
    environment.files = &files;
    // Two lines of 1000 bytes plus CRLF: 2004 bytes in all.
    files.input = std::string(1000, 'x') + "\r\n" + std::string(1000, 'y') + "\r\n";

    // The budget of 1500 bytes takes the first line but not the second, so writing fails during
    // the pass, and the error names the output.
    files.writeLimit = 1500;
    RunOutcome outcome = RunOptimization(options, extra, environment, {});
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot write to");
    EXPECT_EQ(outcome.error.path, output);

    files.writeLimit = SIZE_MAX;
    // A claimed size of 5000 is larger than the 2004 bytes that exist, so the reads end early and
    // the input is reported as having shrunk.
    files.claimedSize = 5000;
    outcome = RunOptimization(options, extra, environment, {});
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot read input file");
    EXPECT_EQ(outcome.error.reason, "it got shorter while it was read");

    files.claimedSize = -1;
    files.failReads = true;
    outcome = RunOptimization(options, extra, environment, {});
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot read input file");
}

}  // namespace
