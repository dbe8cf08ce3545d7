// Call tracking and the call log, alone and through the whole pass.
#include "optimize/CallTracking.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "optimize/OptimizationRun.h"
#include "tests/TraceFolder.h"

#include "tests/analysis/SmallOrderReport.h"

namespace {


const std::string kPrefix = "\t4512/3340 MAIN_THREAD\t  ";

// Prepends a fixed date, so every stamp reads as a full trace time; the tests compare times
// through ParseTraceTime(Stamp(...), kToday), which is how the tracker reads them too.
std::string Stamp(const std::string& time) { return "Dec 12 " + time; }

// A call line in the plain form ("<name> for <user>.").
std::string CallLine(const std::string& time, const std::string& name, const std::string& level) {
    // The level is passed as text, so tests can also give an empty level or levels too large for
    // an int.
    return Stamp(time) + kPrefix + "Calling Business function " + name +
           " for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = " + level + ")";
}

std::string ReturnLine(const std::string& time, const std::string& name, const std::string& level) {
    return Stamp(time) + kPrefix + "Return value is 0 for " + name + ". (BSFNLevel = " + level + ")";
}

// The call-log line of CallLine: the marker gone, 2 × level blanks in its place.
std::string LoggedCall(const std::string& time, const std::string& name, int level) {
    // For level 3 the marker "Calling Business function " is replaced by 6 blanks plus the one
    // blank already before the name, and the line ends with CRLF.
    return Stamp(time) + kPrefix + std::string(static_cast<size_t>(2 * level), ' ') + " " + name +
           " for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = " + std::to_string(level) + ")\r\n";
}

// The call-log lines of ReturnLine: 2 × level + 1 blanks before the marker.
std::string LoggedReturn(const std::string& time, const std::string& name, int level, const std::string& duration) {
    // For level 3 this is 7 blanks. An empty duration leaves out the "  Time: " part, as the
    // tracker does for a return it cannot time. Every logged return is followed by an empty line,
    // hence the two CRLFs.
    return Stamp(time) + kPrefix + std::string(static_cast<size_t>(2 * level + 1), ' ') + "Return value is 0 for " +
           name + ". (BSFNLevel = " + std::to_string(level) + ")" +
           (duration.empty() ? "" : "  Time: " + duration) + "\r\n\r\n";
}

// Collects the call log in memory. Setting failing makes every Write return false and append
// nothing, so tests can see CallStep and ReturnStep report the failure.
class MemoryOutput final : public OutputStream {
public:
    bool Write(const char* data, size_t size) override {
        if (failing) return false;
        text.append(data, size);
        return true;
    }
    bool Close() override { return true; }

    std::string text;
    bool failing = false;
};

// The tracker, the analyzer it feeds, the shared lastTime and the log live for one test, so each
// test starts with no open levels and an unset lastTime.
class Tracking : public ::testing::Test {
protected:
    // Both helpers assert that the step returned true, which is what the tracker reports when its
    // log write succeeded. lastTime is handed over on every step and updated by the tracker.
    void Call(const std::string& line) { ASSERT_TRUE(tracker.CallStep(line, lastTime, &log)); }
    void Return(const std::string& line) { ASSERT_TRUE(tracker.ReturnStep(line, lastTime, &log)); }

    // Runs ApplyQueuedCalls before searching, because the tests read the records right after the
    // steps. The search is linear by name. A missing name throws, which fails the test.
    const TAnFunction& Record(const std::string& name) {
        analyzer.ApplyQueuedCalls();
        for (const auto& function : *analyzer.FunctionList) {
            if (function->Name() == name) return *function;
        }
        throw std::runtime_error("no record " + name);
    }

    Analyzer analyzer;
    CallTracker tracker{&analyzer, kToday};
    TraceTime lastTime;
    MemoryOutput log;
};

// The call and return are 1.020 s apart, so the log shows "00:00:01.020" and the record holds 1020
// ms.
TEST_F(Tracking, CallLogExample) {
    Call(CallLine("10:00:00.000", "GetPrice", "3"));
    Return(ReturnLine("10:00:01.020", "GetPrice", "3"));
    EXPECT_EQ(log.text, LoggedCall("10:00:00.000", "GetPrice", 3) +
                            LoggedReturn("10:00:01.020", "GetPrice", 3, "00:00:01.020"));
    // The 7 blanks, spelled out.
    EXPECT_NE(log.text.find("MAIN_THREAD\t         Return value is 0 for GetPrice. (BSFNLevel = 3)"
                            "  Time: 00:00:01.020\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(Record("GetPrice").TotalTime, 1020);
    EXPECT_EQ(lastTime.dayTime, ParseTraceTime(Stamp("10:00:01.020"), kToday).dayTime);
    // msec keeps only the millisecond part of the last stamp read: 20 from "10:00:01.020".
    EXPECT_EQ(lastTime.msec, 20);
}

// A call gets an empty line before it only when its level is deeper than the previous level, and a
// return sets the previous level to one less than its own.
TEST_F(Tracking, EmptyLinesFollowTheLevels) {
    Call(CallLine("10:00:00.000", "A", "1"));
    Call(CallLine("10:00:00.100", "B", "2"));
    Return(ReturnLine("10:00:00.200", "B", "2"));
    Call(CallLine("10:00:00.300", "C", "2"));
    Return(ReturnLine("10:00:00.400", "C", "2"));
    Call(CallLine("10:00:00.500", "D", "1"));
    // Trace of the rule: A opens the log with no empty line. B (2 > 1) gets one. After B returns,
    // the previous level is 1, so C (2 > 1) gets one. D (1, not deeper than 1) gets none.
    EXPECT_EQ(log.text, LoggedCall("10:00:00.000", "A", 1) + "\r\n" + LoggedCall("10:00:00.100", "B", 2) +
                            LoggedReturn("10:00:00.200", "B", 2, "00:00:00.100") +
                            // prevLevel is 1 after the return: a call at level 2 goes deeper
                            "\r\n" + LoggedCall("10:00:00.300", "C", 2) +
                            LoggedReturn("10:00:00.400", "C", 2, "00:00:00.100") +
                            // but one at level 1 gets no empty line of its own
                            LoggedCall("10:00:00.500", "D", 1));
}

// CurrentFunction names the function at the deepest open level, and is empty before the first call
// and after the last return.
TEST_F(Tracking, CurrentFunctionAndCallers) {
    EXPECT_EQ(tracker.CurrentFunction(), "");
    Call(CallLine("10:00:00.000", "Outer", "1"));
    EXPECT_EQ(tracker.CurrentFunction(), "Outer");
    Call(CallLine("10:00:01.000", "Inner", "2"));
    EXPECT_EQ(tracker.CurrentFunction(), "Inner");
    Return(ReturnLine("10:00:02.000", "Inner", "2"));
    EXPECT_EQ(tracker.CurrentFunction(), "Outer");
    Return(ReturnLine("10:00:03.000", "Outer", "1"));
    EXPECT_EQ(tracker.CurrentFunction(), "");
    EXPECT_EQ(Record("Inner").Callers, std::vector<std::string_view>{"Outer"});
    // Inner ran from 01 to 02, giving Outer 1000 ms of sub-calls. Outer ran from 00 to 03, giving
    // 3000 ms in total.
    EXPECT_EQ(Record("Outer").SubCallsTime, 1000);
    EXPECT_EQ(Record("Outer").TotalTime, 3000);
    // The level-1 call has no caller: its level 0 was never named.
    EXPECT_TRUE(Record("Outer").Callers.empty());
}

// A call line with an empty level is written to the log with its marker removed, but it opens no
// level, makes no record and does not move lastTime.
TEST_F(Tracking, CallWithoutALevel) {
    Call(CallLine("10:00:00.000", "Outer", "1"));
    const std::string before = log.text;
    const std::string line = Stamp("10:00:05.000") + kPrefix + "Calling Business function Odd for JDE. (BSFNLevel = )";
    Call(line);
    // With no level there is no 2 × level padding: only the single blank that stood before the
    // name.
    EXPECT_EQ(log.text.substr(before.size()), Stamp("10:00:05.000") + kPrefix + " Odd for JDE. (BSFNLevel = )\r\n");
    EXPECT_EQ(tracker.CurrentFunction(), "Outer");
    EXPECT_EQ(analyzer.FunctionList->size(), 1u);
    EXPECT_EQ(lastTime.dayTime, ParseTraceTime(Stamp("10:00:00.000"), kToday).dayTime);
    // prevLevel stayed 1: a call at level 2 still gets its empty line.
    Call(CallLine("10:00:06.000", "Inner", "2"));
    // The "\r\n" after the levelless line is the empty line that the level-2 call gets for going
    // deeper than level 1.
    const std::string expectedEnd = "(BSFNLevel = )\r\n\r\n" + LoggedCall("10:00:06.000", "Inner", 2);
    EXPECT_EQ(log.text.substr(log.text.size() - expectedEnd.size()), expectedEnd);
    // No marker text at all: nothing happens.
    const std::string all = log.text;
    // A line without the call marker still returns true and writes nothing to the log.
    EXPECT_TRUE(tracker.CallStep("no call here", lastTime, &log));
    EXPECT_EQ(log.text, all);
}

TEST_F(Tracking, ReturnWithoutALevel) {
    Call(CallLine("10:00:00.000", "F", "1"));
    const std::string before = log.text;
    const std::string line = Stamp("10:00:01.000") + kPrefix + "Return value is 0 for F. (no level)";
    Return(line);
    // A return without a level is written unchanged, marker included, followed by the empty line,
    // and F's level stays open.
    EXPECT_EQ(log.text.substr(before.size()), line + "\r\n\r\n");
    EXPECT_EQ(Record("F").TotalTime, 0);
    EXPECT_EQ(tracker.CurrentFunction(), "F");
    // The level stays open: a later return with its level is timed.
    Return(ReturnLine("10:00:02.000", "F", "1"));
    // The later return is timed from the call at 10:00:00, so F gets 2000 ms and not 1000.
    EXPECT_EQ(Record("F").TotalTime, 2000);
}

// A second return for a level that is already closed is logged without a time. It moves neither
// lastTime nor any record.
TEST_F(Tracking, RepeatedReturn) {
    Call(CallLine("10:00:00.000", "C", "1"));
    Call(CallLine("10:00:01.000", "F", "2"));
    Return(ReturnLine("10:00:02.000", "F", "2"));
    const TraceTime afterFirst = lastTime;
    const std::string before = log.text;
    Return(ReturnLine("10:00:09.000", "F", "2"));
    EXPECT_EQ(log.text.substr(before.size()), LoggedReturn("10:00:09.000", "F", 2, ""));
    EXPECT_EQ(lastTime.dayTime, afterFirst.dayTime);
    EXPECT_EQ(Record("F").TotalTime, 1000);
    EXPECT_EQ(Record("C").SubCallsTime, 1000);
    // The caller's sub-call entry for F still counts a single call after the repeated return.
    EXPECT_EQ(Record("C").SubCalls[0].Calls, 1);
}

// The log prints the outer call's 5 s, yet the record holds TotalTime 2000, which equals the inner
// call's 01 to 03, and the same 2000 is counted as sub-call time.
TEST_F(Tracking, Recursion) {
    Call(CallLine("10:00:00.000", "A", "3"));
    Call(CallLine("10:00:01.000", "A", "4"));
    Return(ReturnLine("10:00:03.000", "A", "4"));
    Return(ReturnLine("10:00:05.000", "A", "3"));
    const TAnFunction& a = Record("A");
    EXPECT_EQ(a.Calls, 2);
    EXPECT_EQ(a.TotalTime, 2000);
    EXPECT_EQ(a.SubCallsTime, 2000);
    EXPECT_EQ(a.MinLevel, 3);
    EXPECT_EQ(a.MaxLevel, 4);
    EXPECT_NE(log.text.find("(BSFNLevel = 3)  Time: 00:00:05.000"), std::string::npos);
}

// Levels above 50 are not tracked. The call line loses its marker but gets only one blank, and the
// return line is written unchanged. "2147483648" is one past the largest 32-bit int, and
// "99999999999" is past that too.
TEST_F(Tracking, LevelsBeyondTheTables) {
    for (const std::string level : {"51", "99999999999", "2147483648"}) {
        log.text.clear();
        const std::string call = CallLine("10:00:00.000", "Deep", level);
        const std::string ret = ReturnLine("10:00:01.000", "Deep", level);
        Call(call);
        Return(ret);
        EXPECT_EQ(log.text, Stamp("10:00:00.000") + kPrefix + " Deep for JDE. Application Name [P4210], "
                            "Version [ZJDE0001] (BSFNLevel = " + level + ")\r\n" + ret + "\r\n\r\n");
    }
    // After all three deep pairs there is still no function list, lastTime is still unset and no
    // function is open.
    EXPECT_FALSE(analyzer.HasFunctionList());
    EXPECT_FALSE(lastTime.IsSet());
    EXPECT_EQ(tracker.CurrentFunction(), "");
    // Level 50 is the deepest tracked one.
    Call(CallLine("10:00:00.000", "Deepest", "50"));
    Return(ReturnLine("10:00:01.000", "Deepest", "50"));
    EXPECT_EQ(Record("Deepest").TotalTime, 1000);
    // Level 50 is still padded: the return gets 2 × 50 + 1 = 101 blanks.
    EXPECT_NE(log.text.find(std::string(101, ' ') + "Return value is"), std::string::npos);
}

// Call lines in three other forms: with "from Level 1 for USERID", with "from
// LoadConfirmEditLine", and with no "for" at all. In each the record name is the word right after
// the marker, ending before a blank or a period.
TEST_F(Tracking, NamesOfRealClients) {
    const std::string endDoc = Stamp("10:00:00.000") + kPrefix +
                               "Calling Business function F4211FSEndDoc from Level 1 for USERID. Application Name "
                               "[P4210], Version [ZJDE0001] (BSFNLevel = 1)";
    const std::string editLine = Stamp("10:00:01.000") + kPrefix +
                                 "Calling Business function F4111EditLine from LoadConfirmEditLine for JDE. "
                                 "Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 2)";
    const std::string nextNumber = Stamp("10:00:03.000") + kPrefix +
                                   "Calling Business function X0010GetNextNumber. Application Name [ ], "
                                   "Version [ ] (BSFNLevel = 2)";
    Call(endDoc);
    Call(editLine);
    Return(Stamp("10:00:02.000") + kPrefix + "Return value is 0 for F4111EditLine. (BSFNLevel = 2)");
    Call(nextNumber);
    Return(Stamp("10:00:03.250") + kPrefix + "Return value is 0 for X0010GetNextNumber. (BSFNLevel = 2)");
    Return(Stamp("10:00:04.000") + kPrefix + "Return value is 0 for F4211FSEndDoc. (BSFNLevel = 1)");
    ASSERT_EQ(analyzer.FunctionList->size(), 3u);
    // EndDoc ran from 00 to 04, giving 4000 ms. Its sub-calls are EditLine (01 to 02, 1000 ms)
    // plus GetNextNumber (03 to 03.250, 250 ms), which makes 1250.
    EXPECT_EQ(Record("F4211FSEndDoc").TotalTime, 4000);
    EXPECT_EQ(Record("F4211FSEndDoc").SubCallsTime, 1250);
    EXPECT_EQ(Record("F4111EditLine").TotalTime, 1000);
    EXPECT_EQ(Record("F4111EditLine").Callers, std::vector<std::string_view>{"F4211FSEndDoc"});
    EXPECT_EQ(Record("X0010GetNextNumber").TotalTime, 250);
    // The call log keeps the lines as written, marker removed.
    EXPECT_NE(log.text.find(kPrefix + "     F4111EditLine from LoadConfirmEditLine for JDE."), std::string::npos);
}

TEST_F(Tracking, CallAcrossMidnight) {
    Call(CallLine("23:59:59.000", "Night", "1"));
    Return(ReturnLine("00:00:01.000", "Night", "1"));
    // From 23:59:59 to 00:00:01 is counted as 2 s across midnight, not as a negative span.
    EXPECT_NE(log.text.find("  Time: 00:00:02.000\r\n"), std::string::npos);
    EXPECT_EQ(Record("Night").TotalTime, 2000);
}

TEST_F(Tracking, NegativeDurationIsSigned) {
    Call(CallLine("10:00:00.400", "Skew", "1"));
    Return(ReturnLine("10:00:00.000", "Skew", "1"));
    // Here the return is 400 ms earlier on the same side of midnight. The duration keeps its minus
    // sign in the log and in TotalTime.
    EXPECT_NE(log.text.find("  Time: -00:00:00.400\r\n"), std::string::npos);
    EXPECT_EQ(Record("Skew").TotalTime, -400);
}

TEST_F(Tracking, UntimedLinesEnterNoDuration) {
    // An untimed call line does not move lastTime.
    Call(CallLine("10:00:00.000", "Outer", "1"));
    const TraceTime afterOuter = lastTime;
    // A call line with no stamp still opens level 2 and becomes the current function, but gives no
    // start time.
    Call("Calling Business function Untimed for JDE. (BSFNLevel = 2)");
    EXPECT_EQ(lastTime.dayTime, afterOuter.dayTime);
    EXPECT_EQ(tracker.CurrentFunction(), "Untimed");
    // Its return has no open call time: no time, lastTime stays.
    Return(ReturnLine("10:00:05.000", "Untimed", "2"));
    EXPECT_EQ(lastTime.dayTime, afterOuter.dayTime);
    EXPECT_EQ(Record("Untimed").TotalTime, 0);
    // The untimed call is counted even though no time is added for it or for its caller.
    EXPECT_EQ(Record("Untimed").Calls, 1);
    EXPECT_EQ(Record("Outer").SubCallsTime, 0);
    EXPECT_EQ(log.text.find("  Time: "), std::string::npos);

    // A timed call whose return line has no readable stamp: no "  Time: ",
    // lastTime stays, and the level is closed all the same.
    Call(CallLine("10:00:06.000", "Timed", "2"));
    const TraceTime afterTimed = lastTime;
    const std::string untimedReturn = "Return value is 0 for Timed. (BSFNLevel = 2)";
    Return(untimedReturn);
    // The 9 extra characters are the 5 blanks of level 2 and the two CRLFs, which together take 4
    // bytes.
    EXPECT_EQ(log.text.substr(log.text.size() - untimedReturn.size() - 9),
              "     " + untimedReturn + "\r\n\r\n");
    EXPECT_EQ(lastTime.dayTime, afterTimed.dayTime);
    EXPECT_EQ(lastTime.msec, afterTimed.msec);
    EXPECT_EQ(Record("Timed").TotalTime, 0);
    // The level was already closed by the unstamped return, so this return times nothing.
    Return(ReturnLine("10:00:09.000", "Timed", "2"));
    EXPECT_EQ(Record("Timed").TotalTime, 0);
    EXPECT_EQ(log.text.find("  Time: "), std::string::npos);
}

TEST_F(Tracking, WithoutACallLogTheTrackingGoesOn) {
    // A null log only skips the writing: calls and times are still tracked and lastTime still
    // moves.
    EXPECT_TRUE(tracker.CallStep(CallLine("10:00:00.000", "F", "1"), lastTime, nullptr));
    EXPECT_TRUE(tracker.ReturnStep(ReturnLine("10:00:02.000", "F", "1"), lastTime, nullptr));
    EXPECT_EQ(log.text, "");
    EXPECT_EQ(Record("F").TotalTime, 2000);
    // The millisecond part of "10:00:02.000" is 0.
    EXPECT_EQ(lastTime.msec, 0);
    EXPECT_EQ(lastTime.dayTime, ParseTraceTime(Stamp("10:00:02.000"), kToday).dayTime);
}

TEST_F(Tracking, FailedWritesAreReported) {
    log.failing = true;
    EXPECT_FALSE(tracker.CallStep(CallLine("10:00:00.000", "F", "1"), lastTime, &log));
    EXPECT_FALSE(tracker.ReturnStep(ReturnLine("10:00:02.000", "F", "1"), lastTime, &log));
    // A return without a level is still written as-is, so it fails on the failing log as well.
    EXPECT_FALSE(tracker.ReturnStep("Return value is without level", lastTime, &log));
}

// The line holds both markers. CallStep opens level 1 at 10:00:01, and ReturnStep closes it at the
// same stamp.
TEST_F(Tracking, LineThatIsBothCallAndReturn) {
    const std::string line = Stamp("10:00:01.000") + kPrefix +
                             "Calling Business function F for JDE. Return value is 0 (BSFNLevel = 1)";
    Call(line);
    Return(line);
    // The call opened level 1 at 10:00:01; the return closes it at once.
    EXPECT_NE(log.text.find("   Return value is 0 (BSFNLevel = 1)  Time: 00:00:00.000\r\n\r\n"),
              std::string::npos)
        << log.text;
    // The line counts as one call only.
    EXPECT_EQ(Record("F").Calls, 1);
}

// --- Through the whole pass --------------------------------------------------

// A trace folder whose runs write the functions report, without the SQL report.
class FunctionsReportRun : public TraceFolderTest {
protected:
    // Only the functions report is switched on; the SQL report is switched off.
    void SetUp() override {
        options.FunctionHierarchy = true;
        options.SQLList = false;
    }

    using TraceFolderTest::Run;
    // Joins the lines with CRLF, as in a trace file. The using-declaration above keeps the base
    // Run overloads visible beside this one.
    RunOutcome Run(const std::vector<std::string>& lines) {
        std::string trace;
        for (const std::string& line : lines) trace += line + "\r\n";
        return Run(trace);
    }

    const std::string funcs = dir.Path("res_jdedebug_funcs.log");
};

// The small order of the functions report tests, with lines around it that the optimized
// log drops or keeps.
const std::vector<std::string> kWorkedTrace = {
    Stamp("10:00:00.000") + kPrefix + "Entering JDB_OpenTable( Table = F4211)",
    CallLine("10:00:00.000", "ProcessOrder", "1"),
    CallLine("10:00:01.000", "GetPrice", "2"),
    Stamp("10:00:02.000") + kPrefix + "Entering JDB_Fetch",
    ReturnLine("10:00:03.500", "GetPrice", "2"),
    CallLine("10:00:04.000", "GetPrice", "2"),
    ReturnLine("10:00:04.250", "GetPrice", "2"),
    ReturnLine("10:00:10.000", "ProcessOrder", "1"),
    Stamp("10:00:30.000") + kPrefix + "a later line that is no event",
};


// The total spans the first call at 10:00:00 to the last return at 10:00:10. The line at 10:00:30,
// which is no call event, does not stretch it.
TEST_F(FunctionsReportRun, WorkedExampleFile) {
    const RunOutcome outcome = Run(kWorkedTrace);
    ASSERT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(outcome.results.funcsFile, funcs);
    EXPECT_DOUBLE_EQ(outcome.TotalTraceSeconds, 10.0);
    EXPECT_EQ(ReadFileBytes(funcs), kSmallOrderReport);
}

TEST_F(FunctionsReportRun, WorkedExampleWithCallLogAndSuppression) {
    options.ExportAllFuncCalls = true;
    extra.SuppressFastFunctions = true;
    const RunOutcome outcome = Run(kWorkedTrace);
    ASSERT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(ReadFileBytes(funcs),
              LoggedCall("10:00:00.000", "ProcessOrder", 1) + "\r\n" + LoggedCall("10:00:01.000", "GetPrice", 2) +
                  LoggedReturn("10:00:03.500", "GetPrice", 2, "00:00:02.500") +
                  "\r\n" + LoggedCall("10:00:04.000", "GetPrice", 2) +
                  LoggedReturn("10:00:04.250", "GetPrice", 2, "00:00:00.250") +
                  LoggedReturn("10:00:10.000", "ProcessOrder", 1, "00:00:10.000") +
                  kProcessOrderBlock + kSmallOrderNoImpactTail);
}

// With the summary off, the file ends with the last return's empty line and has no total. With the
// call log also off, the file is still created, but empty.
TEST_F(FunctionsReportRun, CallLogOnlyAndEmptyFile) {
    options.ExportAllFuncCalls = true;
    options.ExportFuncSummary = false;
    Run(kWorkedTrace);
    const std::string log = ReadFileBytes(funcs);
    EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
    EXPECT_EQ(log.find("Total processing time"), std::string::npos);

    options.ExportAllFuncCalls = false;
    Run(kWorkedTrace);
    EXPECT_TRUE(PathExists(funcs));
    EXPECT_EQ(ReadFileBytes(funcs), "");
}

TEST_F(FunctionsReportRun, NoCallLines) {
    Run({Stamp("10:00:00.000") + kPrefix + "nothing", Stamp("10:00:07.000") + kPrefix + "else"});
    // With no call lines there is nothing to time, so the total is 0 sec although the stamps are 7
    // s apart.
    EXPECT_EQ(ReadFileBytes(funcs), "\r\n\r\nTotal processing time: 0 sec");
}

TEST_F(FunctionsReportRun, OptionOffMakesNoReport) {
    options.FunctionHierarchy = false;
    const RunOutcome outcome = Run(kWorkedTrace);
    ASSERT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_FALSE(PathExists(funcs));
    // Without the call tracking only the first stamp counts.
    EXPECT_EQ(outcome.totalTraceMs, 0);
}

// The untimed call line at the end leaves the total at the 3 s from the F call and its return.
TEST_F(FunctionsReportRun, UntimedCallLineKeepsTheTotal) {
    Run({CallLine("10:00:00.000", "F", "1"), ReturnLine("10:00:03.000", "F", "1"),
         "Calling Business function G for JDE. (BSFNLevel = 1)"});
    const std::string report = ReadFileBytes(funcs);
    EXPECT_NE(report.find("Total processing time: 3 sec"), std::string::npos) << report;
}

// Outputs in memory; the functions report fails after `funcsLimit` bytes.
class LimitedFiles final : public FileSystemAccess {
public:
    // Every OpenInput gets a fresh reader over this same text.
    std::string input;
    std::string failingPath;
    // Only the output created at failingPath gets this budget; every other output gets SIZE_MAX.
    size_t limit = SIZE_MAX;

    std::unique_ptr<InputStream> OpenInput(const std::string&) override {
        return std::make_unique<MemoryInput>(input);
    }
    std::unique_ptr<OutputStream> CreateOutput(const std::string& path) override {
        struct Output final : OutputStream {
            size_t left;
            explicit Output(size_t l) : left(l) {}
            // A write larger than the bytes left fails as a whole and uses up nothing.
            bool Write(const char*, size_t size) override {
                if (size > left) return false;
                left -= size;
                return true;
            }
            bool Close() override { return true; }
        };
        return std::make_unique<Output>(path == failingPath ? limit : SIZE_MAX);
    }
    // Paths are compared as strings only.
    bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
};

TEST_F(FunctionsReportRun, FailedCallLogWriteEndsTheRun) {
    LimitedFiles files;
    for (const std::string& line : kWorkedTrace) files.input += line + "\r\n";
    files.failingPath = funcs;
    // 150 bytes is less than the worked trace's call log, so a write to the functions report fails
    // part way through the run.
    files.limit = 150;
    environment.files = &files;
    options.ExportAllFuncCalls = true;
    const RunOutcome outcome = RunOptimization(options, extra, environment, {});
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot write to");
    EXPECT_EQ(outcome.error.path, funcs);
    // The run stops before it has read every line of the trace.
    EXPECT_LT(outcome.linesCut, static_cast<int64_t>(kWorkedTrace.size()));
}

}  // namespace
