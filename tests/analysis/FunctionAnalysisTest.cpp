// The business-function analysis and the functions report summary, fed directly through the Analyzer.
#include "analysis/AnalyzerClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/analysis/SmallOrderReport.h"
#include "tests/TestSupport.h"

namespace {


// The stamp of a line written at hh:mm:ss.mmm on kToday.
TraceTime At(const std::string& hhmmssmmm) { return ParseTraceTime("Dec 12 " + hhmmssmmm, kToday); }

// All zero, so IsSet() is false: this is the "no time" stamp.
const TraceTime kNoTime{};

// A small order: one call with two calls of GetPrice inside it.
void FeedWorkedExample(Analyzer& analyzer) {
    // Worked numbers: ProcessOrder runs 10:00:00 to 10:00:10, 10000 ms; the two GetPrice calls
    // take 2500 and 250 ms, together 2750 ms, which leaves 7250 ms net for ProcessOrder.
    analyzer.FunctionCallStarted("ProcessOrder", "", At("10:00:00.000"), 1);
    analyzer.FunctionCallStarted("GetPrice", "ProcessOrder", At("10:00:01.000"), 2);
    analyzer.FunctionCallReturned("GetPrice", "ProcessOrder", At("10:00:03.500"), 2);
    analyzer.FunctionCallStarted("GetPrice", "ProcessOrder", At("10:00:04.000"), 2);
    analyzer.FunctionCallReturned("GetPrice", "ProcessOrder", At("10:00:04.250"), 2);
    analyzer.FunctionCallReturned("ProcessOrder", "", At("10:00:10.000"), 1);
}

// What the run appends after the summary.
std::string WithTotalLine(const std::string& summary, const std::string& seconds) {
    // The report is compared with this line appended, the form the stored report text has.
    return summary + "\r\n\r\nTotal processing time: " + seconds + " sec";
}

const TAnFunction& Record(const Analyzer& analyzer, const std::string& name) {
    // Linear search on the exact spelling; the first match wins, and a missing name throws so the
    // test fails.
    for (const auto& function : *analyzer.FunctionList) {
        if (function->Name() == name) return *function;
    }
    throw std::runtime_error("no record " + name);
}

TEST(FunctionAnalysis, WorkedExampleRecords) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    ASSERT_EQ(analyzer.FunctionList->size(), 2u);
    // Records are kept in the order their names were first seen, so ProcessOrder is index 0 and
    // GetPrice index 1.
    const TAnFunction& order = *(*analyzer.FunctionList)[0];
    EXPECT_EQ(order.Name(), "ProcessOrder");
    EXPECT_EQ(order.Calls, 1);
    EXPECT_EQ(order.TotalTime, 10000);
    EXPECT_EQ(order.SubCallsTime, 2750);
    // Both GetPrice calls fold into one sub-call entry: 2 calls, 2500 + 250 = 2750 ms.
    ASSERT_EQ(order.SubCalls.size(), 1u);
    EXPECT_EQ(order.SubCalls[0].Name, "GetPrice");
    EXPECT_EQ(order.SubCalls[0].Calls, 2);
    EXPECT_EQ(order.SubCalls[0].Time, 2750);
    // An empty caller name adds no caller entry.
    EXPECT_TRUE(order.Callers.empty());

    const TAnFunction& price = *(*analyzer.FunctionList)[1];
    EXPECT_EQ(price.Name(), "GetPrice");
    EXPECT_EQ(price.Calls, 2);
    EXPECT_EQ(price.TotalTime, 2750);
    EXPECT_EQ(price.Callers, std::vector<std::string_view>{"ProcessOrder"});
    EXPECT_EQ(price.CallerCounts, std::vector<int32_t>{2});
    EXPECT_EQ(price.MinLevel, 2);
    EXPECT_EQ(price.MaxLevel, 2);
    EXPECT_EQ(price.LastLevel, 2);
}

TEST(FunctionAnalysis, WorkedExampleReportByteForByte) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    const ExtraSettings settings;
    EXPECT_EQ(WithTotalLine(analyzer.BuildFunctionsReport(settings, 10.0), "10"), kSmallOrderReport);
}

TEST(FunctionAnalysis, WorkedExampleSuppressingFastFunctions) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    ExtraSettings settings;
    settings.SuppressFastFunctions = true;
    // GetPrice's 2750 ms total is below the 5-second line tested below, so its block moves to the
    // no-impact list; ProcessOrder's 10000 ms keeps its block.
    EXPECT_EQ(WithTotalLine(analyzer.BuildFunctionsReport(settings, 10.0), "10"),
              kProcessOrderBlock + kSmallOrderNoImpactTail);
    EXPECT_TRUE(Record(analyzer, "GetPrice").NoImpact);
    EXPECT_FALSE(Record(analyzer, "ProcessOrder").NoImpact);
}

TEST(FunctionAnalysis, CallersAndCalledFunctionsCanBeLeftOut) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    ExtraSettings settings;
    settings.ExportCallFrom = false;
    settings.ExportCalledFuncs = false;
    const std::string report = analyzer.BuildFunctionsReport(settings, 10.0);
    EXPECT_EQ(report.find("From:"), std::string::npos);
    // "GetPrice" followed by two blanks only appears as a padded name in ProcessOrder's "Calls:"
    // list; the "Function: GetPrice" header line does not match.
    EXPECT_EQ(report.find("GetPrice  "), std::string::npos);
}

TEST(FunctionAnalysis, ExactlyFiveSecondsIsNotFast) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Five", "", At("10:00:00.000"), 1);
    analyzer.FunctionCallReturned("Five", "", At("10:00:05.000"), 1);
    analyzer.FunctionCallStarted("JustUnder", "", At("10:00:05.001"), 1);
    // JustUnder runs from 05.001 to 10.000, so 4999 ms: 1 ms under the line, while Five's 5000 ms
    // stays in the main report at 5 / 10 = 50.0%.
    analyzer.FunctionCallReturned("JustUnder", "", At("10:00:10.000"), 1);
    ExtraSettings settings;
    settings.SuppressFastFunctions = true;
    const std::string report = analyzer.BuildFunctionsReport(settings, 10.0);
    EXPECT_EQ(Record(analyzer, "Five").TotalTime, 5000);
    EXPECT_EQ(Record(analyzer, "JustUnder").TotalTime, 4999);
    EXPECT_EQ(report,
              "Function: Five\r\n"
              "  Levels: 1-1\r\n"
              "   Calls: 1\r\n"
              "    Time:   5.00 sec     5.000 sec/call    50.0%\r\n"
              "     Net:   5.00 sec     5.000 sec/call    50.0%\r\n"
              "\r\n"
              "\r\n\r\nList of functions with no performance impact\r\n"
              "============================================\r\n"
              "Function: JustUnder");
}

TEST(FunctionAnalysis, NoListNoReport) {
    Analyzer analyzer;
    EXPECT_FALSE(analyzer.HasFunctionList());
    // No call has been fed, so there is no function list and the report is empty;
    // FreeAnalysisLists on an empty analyzer leaves both lists absent.
    EXPECT_EQ(analyzer.BuildFunctionsReport(ExtraSettings{}, 10.0), "");
    analyzer.FreeAnalysisLists();
    EXPECT_FALSE(analyzer.HasFunctionList());
    EXPECT_FALSE(analyzer.HasSqlList());
}

TEST(FunctionAnalysis, FreeAnalysisListsReleasesBothTables) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    // An SQL list and a pending SQL entry are set up so the test can check that freeing clears
    // them as well.
    analyzer.SqlList.emplace();
    analyzer.Pending.key = "SELECT X";
    analyzer.Pending.start = At("10:00:00.000");
    analyzer.FreeAnalysisLists();
    EXPECT_FALSE(analyzer.HasFunctionList());
    EXPECT_FALSE(analyzer.HasSqlList());
    EXPECT_TRUE(analyzer.Pending.key.empty());
    EXPECT_FALSE(analyzer.Pending.start.IsSet());
    // The index went with the list: names start afresh at index 0.
    EXPECT_EQ(analyzer.FindOrAddFunction("GetPrice"), 0u);
    EXPECT_EQ(analyzer.FunctionList->size(), 1u);
}

TEST(FunctionAnalysis, FindOrAddKeepsFirstSeenOrderAndExactNames) {
    Analyzer analyzer;
    EXPECT_EQ(analyzer.FindOrAddFunction("B"), 0u);
    EXPECT_EQ(analyzer.FindOrAddFunction("A"), 1u);
    // Names are matched exactly: "b" and "A " with its trailing blank get new indices, while a
    // repeated "B" finds index 0.
    EXPECT_EQ(analyzer.FindOrAddFunction("b"), 2u);
    EXPECT_EQ(analyzer.FindOrAddFunction("B"), 0u);
    EXPECT_EQ(analyzer.FindOrAddFunction("A "), 3u);
    // The first add already reserves room for at least 100 records.
    EXPECT_GE(analyzer.FunctionList->capacity(), 100u);
}

TEST(FunctionAnalysis, ManyDistinctNamesStayInOrder) {
    Analyzer analyzer;
    constexpr size_t kNames = 50000;
    for (size_t i = 0; i < kNames; ++i) {
        std::string name = "F";
        name += std::to_string(i);
        analyzer.FunctionCallStarted(name, "Dispatcher", At("10:00:00.000"), 2);
        analyzer.FunctionCallReturned(name, "Dispatcher", At("10:00:00.002"), 2);
    }
    ASSERT_EQ(analyzer.FunctionList->size(), kNames + 1);
    // The callee is added before its caller, so F0 is at 0, Dispatcher at 1, and each later Fi at
    // i + 1; that is why F777 is found at 778.
    EXPECT_EQ((*analyzer.FunctionList)[0]->Name(), "F0");
    EXPECT_EQ((*analyzer.FunctionList)[1]->Name(), "Dispatcher");
    EXPECT_EQ((*analyzer.FunctionList)[kNames]->Name(), "F49999");
    const TAnFunction& dispatcher = Record(analyzer, "Dispatcher");
    ASSERT_EQ(dispatcher.SubCalls.size(), kNames);
    EXPECT_EQ(dispatcher.SubCalls[12345].Name, "F12345");
    // Each call takes 2 ms (00.000 to 00.002), so 50000 calls give 100000 ms.
    EXPECT_EQ(dispatcher.SubCallsTime, static_cast<int64_t>(2 * kNames));
    EXPECT_EQ(analyzer.FindOrAddFunction("F777"), 778u);
}

TEST(FunctionAnalysis, FirstStartWithoutCaller) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Top", "", At("10:00:00.000"), 0);
    ASSERT_EQ(analyzer.FunctionList->size(), 1u);
    const TAnFunction& top = Record(analyzer, "Top");
    EXPECT_EQ(top.Calls, 1);
    EXPECT_TRUE(top.Callers.empty());
    // Level 0 is accepted and sets both MinLevel and MaxLevel.
    EXPECT_EQ(top.MinLevel, 0);
    EXPECT_EQ(top.MaxLevel, 0);
}

TEST(FunctionAnalysis, CallerSeenFirstIsAppendedAfterCallee) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Inner", "Outer", At("10:00:00.000"), 3);
    ASSERT_EQ(analyzer.FunctionList->size(), 2u);
    EXPECT_EQ((*analyzer.FunctionList)[1]->Name(), "Outer");
    // A caller seen only as a caller gets a record with no calls; its LastSubStart is the callee's
    // start, 10:00:00.000, so it is set with msec 0.
    EXPECT_EQ((*analyzer.FunctionList)[1]->Calls, 0);
    EXPECT_EQ((*analyzer.FunctionList)[1]->LastSubStart.msec, 0);
    EXPECT_TRUE((*analyzer.FunctionList)[1]->LastSubStart.IsSet());
    // A record with no calls gets no block, or a no-impact entry.
    EXPECT_EQ(analyzer.BuildFunctionsReport(ExtraSettings{}, 0.0).find("Function: Outer"), std::string::npos);
    ExtraSettings suppress;
    suppress.SuppressFastFunctions = true;
    // A total trace time of 0.0 is passed, and both records appear only in the no-impact list, in
    // record order.
    EXPECT_EQ(analyzer.BuildFunctionsReport(suppress, 0.0),
              "\r\n\r\nList of functions with no performance impact\r\n============================================"
              "\r\nFunction: Inner\r\nFunction: Outer");
}

TEST(FunctionAnalysis, Recursion) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("A", "X", At("10:00:00.000"), 3);
    analyzer.FunctionCallStarted("A", "A", At("10:00:01.000"), 4);
    const TAnFunction& a = Record(analyzer, "A");
    // The inner start overwrote LastStart and LastLevel, so the return at level 4 measures 01.000
    // to 03.000, 2000 ms, both as A's time and as A's own sub-call.
    EXPECT_EQ(a.LastLevel, 4);
    EXPECT_EQ(a.LastStart.dayTime, At("10:00:01.000").dayTime);
    analyzer.FunctionCallReturned("A", "A", At("10:00:03.000"), 4);
    EXPECT_EQ(a.TotalTime, 2000);
    EXPECT_EQ(a.SubCallsTime, 2000);
    ASSERT_EQ(a.SubCalls.size(), 1u);
    EXPECT_EQ(a.SubCalls[0].Name, "A");
    EXPECT_EQ(a.SubCalls[0].Time, 2000);
    analyzer.FunctionCallReturned("A", "X", At("10:00:05.000"), 3);
    EXPECT_EQ(a.TotalTime, 2000);  // the outer return fails the level test
    // The sub-call time equals the total, so the net time is 0.
    EXPECT_EQ(a.TotalTime - a.SubCallsTime, 0);
    EXPECT_EQ(a.MinLevel, 3);
    EXPECT_EQ(a.MaxLevel, 4);
    EXPECT_EQ(a.Callers, (std::vector<std::string_view>{"X", "A"}));
}

TEST(FunctionAnalysis, ReturnAtAnotherLevelOnlyMovesTheLevels) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("F", "", At("10:00:00.000"), 2);
    // The level 5 of the return does not match LastLevel 2, so no time is added; MaxLevel still
    // moves to 5.
    analyzer.FunctionCallReturned("F", "", At("10:00:01.000"), 5);
    const TAnFunction& f = Record(analyzer, "F");
    EXPECT_EQ(f.TotalTime, 0);
    EXPECT_EQ(f.MinLevel, 2);
    EXPECT_EQ(f.MaxLevel, 5);
    EXPECT_EQ(f.LastLevel, 2);
}

TEST(FunctionAnalysis, RepeatedReturns) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("F", "C", At("10:00:00.000"), 2);
    analyzer.FunctionCallReturned("F", "C", At("10:00:01.000"), 2);
    // Twice with a time for one start: adds twice.
    analyzer.FunctionCallReturned("F", "C", At("10:00:01.500"), 2);
    // Both returns measure from the one start at 10:00:00.000: 1000 + 1500 = 2500 ms, and the
    // caller's sub-call entry counts 2 calls.
    EXPECT_EQ(Record(analyzer, "F").TotalTime, 2500);
    EXPECT_EQ(Record(analyzer, "C").SubCallsTime, 2500);
    EXPECT_EQ(Record(analyzer, "C").SubCalls[0].Calls, 2);
    // Without a time (the run closed the level): nothing changes anywhere.
    analyzer.FunctionCallReturned("F", "C", kNoTime, 2);
    EXPECT_EQ(Record(analyzer, "F").TotalTime, 2500);
    EXPECT_EQ(Record(analyzer, "C").SubCallsTime, 2500);
    EXPECT_EQ(Record(analyzer, "C").SubCalls[0].Calls, 2);
}

TEST(FunctionAnalysis, ReturnOfAFunctionThatNeverStarted) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("C", "", At("10:00:00.000"), 1);
    analyzer.FunctionCallReturned("Ghost", "C", At("10:00:02.000"), 2);
    ASSERT_EQ(analyzer.FunctionList->size(), 2u);
    const TAnFunction& ghost = Record(analyzer, "Ghost");
    EXPECT_EQ(ghost.Calls, 0);
    EXPECT_EQ(ghost.TotalTime, 0);
    // 1000 and -1 are the level values of a record that never started; the return does not move
    // them.
    EXPECT_EQ(ghost.MinLevel, 1000);
    EXPECT_EQ(ghost.MaxLevel, -1);
    // The caller's sub-call figures still change: it has a LastSubStart.
    EXPECT_EQ(Record(analyzer, "C").SubCallsTime, 2000);
}

TEST(FunctionAnalysis, CaseDifferingNames) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Main", "", At("10:00:00.000"), 0);
    analyzer.FunctionCallStarted("Helper", "Main", At("10:00:01.000"), 1);
    analyzer.FunctionCallReturned("Helper", "Main", At("10:00:02.000"), 1);
    analyzer.FunctionCallStarted("MAIN", "", At("10:00:03.000"), 0);
    analyzer.FunctionCallStarted("Helper", "MAIN", At("10:00:04.000"), 1);
    analyzer.FunctionCallReturned("Helper", "MAIN", At("10:00:05.000"), 1);
    analyzer.FunctionCallStarted("helper", "Main", At("10:00:06.000"), 1);
    analyzer.FunctionCallReturned("helper", "Main", At("10:00:07.000"), 1);
    // Two records for Main and MAIN, for Helper and helper.
    ASSERT_EQ(analyzer.FunctionList->size(), 4u);
    EXPECT_EQ((*analyzer.FunctionList)[2]->Name(), "MAIN");
    EXPECT_EQ((*analyzer.FunctionList)[3]->Name(), "helper");
    // One caller entry, spelled as first seen.
    const TAnFunction& helper = Record(analyzer, "Helper");
    // Callers are matched ignoring case: the call from MAIN is counted under the entry first
    // spelled "Main".
    EXPECT_EQ(helper.Callers, std::vector<std::string_view>{"Main"});
    EXPECT_EQ(helper.CallerCounts, std::vector<int32_t>{2});
    // Separate sub-call entries.
    const TAnFunction& main = Record(analyzer, "Main");
    ASSERT_EQ(main.SubCalls.size(), 2u);
    // Sub-call entries are matched on the exact name, unlike Callers.
    EXPECT_EQ(main.SubCalls[0].Name, "Helper");
    EXPECT_EQ(main.SubCalls[1].Name, "helper");
}

TEST(FunctionAnalysis, ManyCallersAndCalleesKeepTheirRules) {
    // Past the length where the lists get an index.
    Analyzer analyzer;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            std::string caller = "Caller" + std::to_string(i);
            if (round == 1) {
                // The second round calls Common from the upper-case spelling of each caller, which
                // must land in the first round's entries.
                for (char& c : caller) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            analyzer.FunctionCallStarted("Common", caller, At("10:00:00.000"), 2);
            analyzer.FunctionCallStarted("Sub" + std::to_string(i), "Common", At("10:00:00.000"), 3);
            analyzer.FunctionCallReturned("Sub" + std::to_string(i), "Common", At("10:00:00.010"), 3);
            analyzer.FunctionCallStarted("SUB" + std::to_string(i), "Common", At("10:00:00.000"), 3);
            analyzer.FunctionCallReturned("SUB" + std::to_string(i), "Common", At("10:00:00.001"), 3);
        }
    }
    const TAnFunction& common = Record(analyzer, "Common");
    ASSERT_EQ(common.Callers.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(common.Callers[static_cast<size_t>(i)], "Caller" + std::to_string(i));
        // Each caller entry counts its two spellings: 2.
        EXPECT_EQ(common.CallerCounts[static_cast<size_t>(i)], 2);
    }
    ASSERT_EQ(common.SubCalls.size(), 80u);
    for (int i = 0; i < 40; ++i) {
        const TSubCallInfo& lower = common.SubCalls[static_cast<size_t>(2 * i)];
        const TSubCallInfo& upper = common.SubCalls[static_cast<size_t>(2 * i + 1)];
        EXPECT_EQ(lower.Name, "Sub" + std::to_string(i));
        EXPECT_EQ(lower.Calls, 2);
        // Sub calls take 10 ms each, SUB calls 1 ms; each runs once per round, so 20 and 2 ms.
        EXPECT_EQ(lower.Time, 20);
        EXPECT_EQ(upper.Name, "SUB" + std::to_string(i));
        EXPECT_EQ(upper.Calls, 2);
        EXPECT_EQ(upper.Time, 2);
    }
}

// The queued steps of the pass must give the records the direct steps give,
// in the same order, however many calls wait when the records are read.
TEST(FunctionAnalysis, QueuedCallsMatchDirectCalls) {
    struct Step {
        bool returned;
        std::string name;
        std::string caller;
        std::string time;
        uint8_t level;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 300; ++i) {
        // Each function is called by both spellings of its callers, which
        // share one entry of its Callers, and under both spellings itself.
        const std::string outer = ((i / 35) % 2 == 0 ? "Outer" : "OUTER") + std::to_string(i % 7);
        const std::string inner = ((i / 70) % 2 == 0 ? "Inner" : "INNER") + std::to_string(i % 5);
        // 10 + i % 50 keeps every second between 10 and 59, inside one minute.
        const std::string second = std::to_string(10 + i % 50);
        steps.push_back({false, outer, i % 5 == 0 ? "" : "Main", "10:00:" + second + ".000", 1});
        steps.push_back({false, inner, outer, "10:00:" + second + ".100", 2});
        steps.push_back({true, inner, outer, "10:00:" + second + ".350", 2});
        // Every fourth round adds a return with an empty name.
        if (i % 4 == 0) steps.push_back({true, "", outer, "10:00:" + second + ".400", 2});
        // Every ninth round the outer function returns at level 3 although it started at level 1,
        // so that return adds no time.
        steps.push_back({true, outer, i % 5 == 0 ? "" : "Main", "10:00:" + second + ".900", static_cast<uint8_t>(i % 9 == 0 ? 3 : 1)});
    }
    // The records are read after all the steps, after 3 and after 20, so the queue is read both
    // with many steps waiting and with few.
    for (const size_t readAfter : {steps.size(), size_t{3}, size_t{20}}) {
        Analyzer direct;
        Analyzer queued;
        for (size_t i = 0; i < readAfter; ++i) {
            const Step& step = steps[i];
            // The ids come from the queued analyzer's own FindOrAddFunction, name first and then
            // caller, the order in which the direct steps add records.
            const auto id = static_cast<uint32_t>(queued.FindOrAddFunction(step.name));
            const uint32_t caller = step.caller.empty() ? Analyzer::kNoFunction
                                                        : static_cast<uint32_t>(queued.FindOrAddFunction(step.caller));
            if (step.returned) {
                direct.FunctionCallReturned(step.name, step.caller, At(step.time), step.level);
                queued.QueueCallReturned(id, caller, At(step.time), step.level);
            } else {
                direct.FunctionCallStarted(step.name, step.caller, At(step.time), step.level);
                queued.QueueCallStarted(id, caller, At(step.time), step.level);
            }
        }
        ExtraSettings settings;
        // The no-impact split is checked only on the full run.
        settings.SuppressFastFunctions = readAfter == steps.size();
        EXPECT_EQ(queued.BuildFunctionsReport(settings, 60.0), direct.BuildFunctionsReport(settings, 60.0)) << readAfter;
        EXPECT_EQ(Record(queued, "Outer0").SubCalls.size(), Record(direct, "Outer0").SubCalls.size());
    }
}

TEST(FunctionAnalysis, ZeroTotalTraceSecondsLeavesOutThePercentages) {
    Analyzer analyzer;
    FeedWorkedExample(analyzer);
    const std::string report = analyzer.BuildFunctionsReport(ExtraSettings{}, 0.0);
    // With a total of 0.0 the percentage column is left out; the net time is 10.00 - 2.75 = 7.25.
    EXPECT_NE(report.find("    Time:  10.00 sec    10.000 sec/call\r\n     Net:   7.25 sec     7.250 sec/call\r\n"),
              std::string::npos);
    EXPECT_EQ(report.find('%'), std::string::npos);
}

TEST(FunctionAnalysis, WideAndNegativeNumbers) {
    Analyzer analyzer;
    // 12345.6 seconds in one call, and a callee that took longer than the
    // caller's recorded time.
    analyzer.FunctionCallStarted("Long", "", At("08:00:00.000"), 1);
    // 08:00:00.000 to 11:25:45.600 is 3 h 25 min 45.6 s = 12345.6 s, wide enough to fill the time
    // field with no leading blank.
    analyzer.FunctionCallReturned("Long", "", At("11:25:45.600"), 1);
    analyzer.FunctionCallStarted("Outer", "", At("12:00:00.000"), 1);
    analyzer.FunctionCallReturned("Outer", "", At("12:00:01.000"), 1);
    analyzer.FunctionCallStarted("Inner", "Outer", At("12:00:00.000"), 2);
    // Inner's 1.5 s counts as Outer's sub-call time although Outer's own time is 1.0 s, so Outer's
    // net time is -0.50; 1 s of 12345.6 s shows as 0.0%.
    analyzer.FunctionCallReturned("Inner", "Outer", At("12:00:01.500"), 2);
    ExtraSettings settings;
    settings.ExportCalledFuncs = false;
    EXPECT_EQ(analyzer.BuildFunctionsReport(settings, 12345.6),
              "Function: Long\r\n"
              "  Levels: 1-1\r\n"
              "   Calls: 1\r\n"
              "    Time:12345.60 sec  12345.600 sec/call    100.0%\r\n"
              "     Net:12345.60 sec  12345.600 sec/call    100.0%\r\n"
              "\r\n"
              "Function: Outer\r\n"
              "  Levels: 1-1\r\n"
              "   Calls: 1\r\n"
              "    Time:   1.00 sec     1.000 sec/call     0.0%\r\n"
              "     Net:  -0.50 sec    -0.500 sec/call     0.0%\r\n"
              "\r\n"
              "Function: Inner\r\n"
              "  Levels: 2-2\r\n"
              "   Calls: 1\r\n"
              "    Time:   1.50 sec     1.500 sec/call     0.0%\r\n"
              "     Net:   1.50 sec     1.500 sec/call     0.0%\r\n"
              "    From: Outer                               (1x)\r\n"
              "\r\n");
}

TEST(FunctionAnalysis, TimesRoundTiesAwayFromZero) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Caller", "", At("10:00:00.000"), 1);
    analyzer.FunctionCallStarted("Tie", "Caller", At("10:00:00.000"), 2);
    analyzer.FunctionCallReturned("Tie", "Caller", At("10:00:02.115"), 2);
    analyzer.FunctionCallStarted("Tiny", "Caller", At("10:00:03.000"), 2);
    analyzer.FunctionCallReturned("Tiny", "Caller", At("10:00:03.005"), 2);
    // Caller returns at 01.005, before its callees' later stamps, so its own time is 1.005 s while
    // its sub calls add 2.115 + 0.005 s.
    analyzer.FunctionCallReturned("Caller", "", At("10:00:01.005"), 1);
    // Caller: T 1.005, S 2.120, N -1.115; every one a tie at 2 decimals.
    const std::string report = analyzer.BuildFunctionsReport(ExtraSettings{}, 0.0);
    EXPECT_NE(report.find("    Time:   1.01 sec"), std::string::npos) << report;
    EXPECT_NE(report.find("     Net:  -1.12 sec"), std::string::npos) << report;
    // Tie's 2.115 is shown as 2.12 and Tiny's 0.005 as 0.01: each rounded away from zero.
    EXPECT_NE(report.find("   Calls: Tie                                 (1x, 2.12 secs)\r\n"
                          "          Tiny                                (1x, 0.01 secs)\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    Time:   2.12 sec     2.115 sec/call"), std::string::npos) << report;
}

TEST(FunctionAnalysis, LongNamesAreWrittenWhole) {
    const std::string longCaller(40, 'C');
    const std::string longCallee = "Callee" + std::string(34, 'e');
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Mid", longCaller, At("10:00:00.000"), 2);
    analyzer.FunctionCallStarted("Other", "Mid", At("10:00:00.500"), 3);
    analyzer.FunctionCallReturned("Other", "Mid", At("10:00:00.600"), 3);
    analyzer.FunctionCallStarted(longCallee, "Mid", At("10:00:01.000"), 3);
    analyzer.FunctionCallReturned(longCallee, "Mid", At("10:00:03.000"), 3);
    analyzer.FunctionCallStarted("Mid", "Second", At("10:00:04.000"), 2);
    analyzer.FunctionCallReturned("Mid", "Second", At("10:00:05.000"), 2);
    const std::string report = analyzer.BuildFunctionsReport(ExtraSettings{}, 5.0);
    // 40-character names do not fit the padded column: each is written whole, followed by one
    // blank, while the short names are padded to the column.
    EXPECT_NE(report.find("    From: " + longCaller + " (1x)\r\n"
                          "          Second                              (1x)\r\n"
                          "   Calls: Other                               (1x, 0.10 secs)\r\n"
                          "          " + longCallee + " (1x, 2.00 secs)\r\n\r\n"),
              std::string::npos)
        << report;
}

TEST(FunctionAnalysis, MidnightCountsTheRealSeconds) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("Night", "Caller", At("23:59:59.000"), 1);
    analyzer.FunctionCallReturned("Night", "Caller", At("00:00:01.000"), 1);
    // 23:59:59 to 00:00:01 gives a raw -86398000 ms, which WrapMidnight lifts to 2000.
    EXPECT_EQ(Record(analyzer, "Night").TotalTime, 2000);
    EXPECT_EQ(Record(analyzer, "Caller").SubCallsTime, 2000);
    EXPECT_EQ(Record(analyzer, "Caller").SubCalls[0].Time, 2000);
    // A return stamped slightly before its start stays a small negative.
    analyzer.FunctionCallStarted("Skew", "", At("10:00:00.400"), 1);
    analyzer.FunctionCallReturned("Skew", "", At("10:00:00.000"), 1);
    // -400 ms is above the minus 12 hours cut-off, so it is not wrapped.
    EXPECT_EQ(Record(analyzer, "Skew").TotalTime, -400);
}

TEST(FunctionAnalysis, UntimedStampsEnterNoDuration) {
    Analyzer analyzer;
    // A start without a time: the return updates the levels and stops.
    analyzer.FunctionCallStarted("F", "C", kNoTime, 2);
    // The start had no time, so the return at level 3 only raises MaxLevel; no duration and no
    // sub-call entry for C.
    analyzer.FunctionCallReturned("F", "C", At("10:00:01.000"), 3);
    const TAnFunction& f = Record(analyzer, "F");
    EXPECT_EQ(f.Calls, 1);
    EXPECT_EQ(f.TotalTime, 0);
    EXPECT_EQ(f.MaxLevel, 3);
    EXPECT_EQ(Record(analyzer, "C").SubCallsTime, 0);
    EXPECT_TRUE(Record(analyzer, "C").SubCalls.empty());
    // A return without a time changes no record.
    analyzer.FunctionCallStarted("G", "C", At("10:00:02.000"), 2);
    analyzer.FunctionCallReturned("G", "C", kNoTime, 7);
    // The untimed return at level 7 does not even move MaxLevel, unlike the timed return above.
    EXPECT_EQ(Record(analyzer, "G").MaxLevel, 2);
    EXPECT_EQ(Record(analyzer, "G").TotalTime, 0);
    EXPECT_TRUE(Record(analyzer, "C").SubCalls.empty());
}

TEST(FunctionAnalysis, EmptyCallerMakesNoEntries) {
    Analyzer analyzer;
    analyzer.FunctionCallStarted("F", "", At("10:00:00.000"), 1);
    analyzer.FunctionCallReturned("F", "", At("10:00:01.000"), 1);
    // Only F's record exists: an empty caller creates no record.
    EXPECT_EQ(analyzer.FunctionList->size(), 1u);
    EXPECT_TRUE(Record(analyzer, "F").Callers.empty());
    EXPECT_TRUE(Record(analyzer, "F").SubCalls.empty());
}

TEST(CompareNames, IgnoresLetterCase) {
    EXPECT_EQ(CompareNamesIgnoringCase("GetPrice", "GETPRICE"), 0);
    EXPECT_EQ(CompareNamesIgnoringCase("", ""), 0);
    EXPECT_LT(CompareNamesIgnoringCase("", "a"), 0);
    EXPECT_GT(CompareNamesIgnoringCase("b", ""), 0);
    EXPECT_LT(CompareNamesIgnoringCase("apple", "Banana"), 0);
    EXPECT_GT(CompareNamesIgnoringCase("Cherry", "banana"), 0);
    // A prefix orders first: "F4211" comes before "f4211x" whatever the letter case.
    EXPECT_LT(CompareNamesIgnoringCase("F4211", "f4211x"), 0);
    EXPECT_NE(CompareNamesIgnoringCase("F4211", "F4212"), 0);
    // Names that differ only in letter case get the same key; any other difference gives different
    // keys.
    EXPECT_EQ(NameCaseKey("GetPrice"), NameCaseKey("gETpRICE"));
    EXPECT_NE(NameCaseKey("GetPrice"), NameCaseKey("GetPrices"));
    EXPECT_NE(NameCaseKey("F4211"), NameCaseKey("F4212"));
}

}  // namespace
