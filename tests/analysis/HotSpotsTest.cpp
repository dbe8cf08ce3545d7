// The hot-spot analysis fed as the pass feeds it: every line for its stamp,
// every call, return and statement execution through the analyses.
#include "analysis/HotSpots.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kToday = 46000.0;

TraceTime At(const std::string& hhmmssmmm) { return ParseTraceTime("Dec 12 " + hhmmssmmm, kToday); }

// A small trace told step by step: each step is one line at a time of day
// (or "-" for a line without a stamp) and what happens at it:
//   "call NAME LEVEL", "return NAME LEVEL", "sql KEY FROM-TIME fetched|none", or nothing.
class SmallTrace {
public:
    explicit SmallTrace(size_t maxPaths = HotSpotRecorder::kMaxPaths) : recorder(maxPaths) {
        analyzer.SetListener(&recorder);
    }

    void Step(const std::string& time, const std::string& what = "") {
        const std::string line =
            time == "-" ? "   mnOrderNumber [1]" : "Dec 12 " + time + "\t4512/3340 MAIN_THREAD\t  " + what;
        recorder.Line(line, number_++, offset_);
        offset_ += static_cast<int64_t>(line.size()) + 2;
        std::istringstream words(what);
        std::string verb, name;
        words >> verb >> name;
        if (verb == "call" || verb == "return") {
            int level = 0;
            words >> level;
            if (verb == "call") {
                analyzer.FunctionCallStarted(name, "", At(time), static_cast<uint8_t>(level));
            } else {
                analyzer.FunctionCallReturned(name, "", At(time), static_cast<uint8_t>(level));
            }
        } else if (verb == "sql") {
            std::string from, result;
            words >> from >> result;
            const TraceTime start = from == "-" ? TraceTime{} : At(from);
            analyzer.SqlStatementExecuted(name, "", start, At(time), result == "fetched", false);
        }
    }

    HotSpotReport Report() { return recorder.Report(analyzer); }

    Analyzer analyzer;
    HotSpotRecorder recorder;

private:
    int64_t number_ = 0;
    int64_t offset_ = 0;
};

const HotSpotFunction& Function(const HotSpotReport& report, std::string_view name) {
    for (const HotSpotFunction& f : report.functions)
        if (f.name == name) return f;
    throw std::runtime_error("no function " + std::string(name));
}

// Self times never go below zero and add up to the time spent in functions,
// by function and by call path alike.
void ExpectSelfTimesAddUp(const HotSpotReport& report) {
    int64_t byFunction = 0, byPath = 0;
    for (const HotSpotFunction& f : report.functions) {
        EXPECT_GE(f.selfMs, 0) << f.name;
        byFunction += f.selfMs;
    }
    for (const HotSpotPath& p : report.paths) {
        EXPECT_GE(p.selfMs, 0) << p.name;
        byPath += p.selfMs;
    }
    EXPECT_EQ(byFunction, report.overview.functionsMs);
    if (!report.overview.pathsLeftOut) {
        EXPECT_EQ(byPath, report.overview.functionsMs);
    }
}

TEST(HotSpots, RecursionCountsOnceAtTheOutermostCall) {
    SmallTrace trace;
    trace.Step("10:00:00.000", "call A 1");
    trace.Step("10:00:01.000", "call A 2");
    trace.Step("10:00:03.000", "return A 2");
    trace.Step("10:00:04.000", "return A 1");
    const HotSpotReport report = trace.Report();
    const HotSpotFunction& a = Function(report, "A");
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(a.returned, 2);
    EXPECT_EQ(a.totalMs, 4000);
    EXPECT_EQ(a.selfMs, 4000);
    EXPECT_EQ(a.returnedMs, 6000);
    EXPECT_EQ(a.minMs, 2000);
    EXPECT_EQ(a.maxMs, 4000);
    EXPECT_EQ(a.deepestLevel, 2);
    EXPECT_EQ(report.overview.functionsMs, 4000);
    // The tree keeps the recursion as a path of its own below the first call.
    ASSERT_EQ(report.paths.size(), 3u);
    EXPECT_EQ(report.paths[1].totalMs, 4000);
    EXPECT_EQ(report.paths[2].parent, 1u);
    EXPECT_EQ(report.paths[2].totalMs, 2000);
    ExpectSelfTimesAddUp(report);
}

TEST(HotSpots, CircularCallsKeepSelfTimesApart) {
    SmallTrace trace;
    trace.Step("10:00:00.000", "call A 1");
    trace.Step("10:00:01.000", "call B 2");
    trace.Step("10:00:02.000", "call A 3");
    trace.Step("10:00:04.000", "return A 3");
    trace.Step("10:00:07.000", "return B 2");
    trace.Step("10:00:10.000", "return A 1");
    const HotSpotReport report = trace.Report();
    EXPECT_EQ(Function(report, "A").totalMs, 10000);
    EXPECT_EQ(Function(report, "A").selfMs, 6000);
    EXPECT_EQ(Function(report, "B").totalMs, 6000);
    EXPECT_EQ(Function(report, "B").selfMs, 4000);
    EXPECT_EQ(report.functions.front().name, "A");  // the most self time first
    EXPECT_EQ(report.overview.functionsMs, 10000);
    ExpectSelfTimesAddUp(report);
}

TEST(HotSpots, CallsThatNeverReturnAreCountedWithoutTime) {
    // B never returns: A's return closes it; the call at a level still open
    // (E at level 2) drops D.
    SmallTrace trace;
    trace.Step("10:00:00.000", "call A 1");
    trace.Step("10:00:01.000", "call B 2");
    trace.Step("10:00:02.000", "call C 3");
    trace.Step("10:00:03.000", "return C 3");
    trace.Step("10:00:10.000", "return A 1");
    trace.Step("10:00:11.000", "call X 1");
    trace.Step("10:00:12.000", "call D 2");
    trace.Step("10:00:14.000", "call E 2");
    trace.Step("10:00:15.000", "return E 2");
    trace.Step("10:00:16.000", "return X 1");
    trace.Step("10:00:17.000", "return Z 7");  // nothing open at that level
    trace.Step("10:00:18.000", "call Open 1");  // still open at the end
    const HotSpotReport report = trace.Report();
    EXPECT_EQ(Function(report, "A").totalMs, 10000);
    EXPECT_EQ(Function(report, "A").selfMs, 9000);  // C's second is not A's own
    EXPECT_EQ(Function(report, "B").calls, 1);
    EXPECT_EQ(Function(report, "B").returned, 0);
    EXPECT_EQ(Function(report, "B").totalMs, 0);
    EXPECT_EQ(Function(report, "D").returned, 0);
    EXPECT_EQ(Function(report, "X").selfMs, 4000);
    EXPECT_EQ(Function(report, "Open").returned, 0);
    EXPECT_EQ(report.overview.calls, 7);
    EXPECT_EQ(report.overview.returnedCalls, 4);
    EXPECT_EQ(report.overview.functionsMs, 15000);
    ExpectSelfTimesAddUp(report);
}

TEST(HotSpots, TheClockRunsOnlyForwardAndAcrossMidnight) {
    // A line written late by another thread does not put the clock back, so
    // B lies within A and A's self time stays positive.
    SmallTrace trace;
    trace.Step("23:59:58.000", "call A 1");
    trace.Step("23:59:56.000");
    trace.Step("23:59:57.000", "call B 2");
    trace.Step("00:00:00.500", "return B 2");
    trace.Step("00:00:01.250", "return A 1");
    const HotSpotReport report = trace.Report();
    EXPECT_EQ(Function(report, "B").totalMs, 2500);
    EXPECT_EQ(Function(report, "A").totalMs, 3250);
    EXPECT_EQ(Function(report, "A").selfMs, 750);
    EXPECT_EQ(report.overview.firstOfDayMs, (23 * 3600 + 59 * 60 + 58) * 1000);
    EXPECT_EQ(report.overview.lastOfDayMs, 1250);
    EXPECT_EQ(report.overview.spanMs, 3250);
    ExpectSelfTimesAddUp(report);
}

TEST(HotSpots, WaitsAreTheLongestGapsBetweenStamps) {
    SmallTrace trace;
    trace.Step("10:00:00.000");  // line 0
    trace.Step("10:00:00.000");  // 1
    trace.Step("10:00:05.000");  // 2: 5 s after line 1
    trace.Step("-");             // 3: no stamp
    trace.Step("10:00:05.500");  // 4: 0.5 s after line 2
    trace.Step("10:00:04.000");  // 5: written late
    trace.Step("10:00:07.000");  // 6: 1.5 s after line 4
    const HotSpotReport report = trace.Report();
    ASSERT_EQ(report.waits.size(), 3u);
    EXPECT_EQ(report.waits[0].durationMs, 5000);
    EXPECT_EQ(report.waits[0].fromLine, 1);
    EXPECT_EQ(report.waits[0].toLine, 2);
    EXPECT_EQ(report.waits[0].fromOfDayMs, 36000000);
    EXPECT_EQ(report.waits[1].durationMs, 1500);
    EXPECT_EQ(report.waits[1].fromLine, 4);
    EXPECT_EQ(report.waits[1].toLine, 6);
    EXPECT_GT(report.waits[1].toOffset, report.waits[0].toOffset);
    EXPECT_EQ(report.waits[2].durationMs, 500);
    EXPECT_EQ(report.overview.spanMs, 7000);
}

TEST(HotSpots, SlowestCallsKeepTheEarliestOfEqualOnes) {
    // 30 calls of 1 s, then 30 of 2 s: all of these and the first 20 of those.
    SmallTrace trace;
    int64_t seconds = 0;
    const auto clock = [&seconds] {
        char text[16];
        std::snprintf(text, sizeof text, "10:%02d:%02d.000", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
        return std::string(text);
    };
    for (int i = 0; i < 60; ++i) {
        trace.Step(clock(), "call F" + std::to_string(i) + " 1");
        seconds += i < 30 ? 1 : 2;
        trace.Step(clock(), "return F" + std::to_string(i) + " 1");
    }
    const HotSpotReport report = trace.Report();
    ASSERT_EQ(report.slowestCalls.size(), HotSpotRecorder::kSlowestCalls);
    EXPECT_EQ(report.slowestCalls.front().function, "F30");
    EXPECT_EQ(report.slowestCalls.front().line, 60);
    EXPECT_EQ(report.slowestCalls[29].function, "F59");
    EXPECT_EQ(report.slowestCalls[30].function, "F0");
    EXPECT_EQ(report.slowestCalls.back().function, "F19");
    EXPECT_EQ(report.slowestCalls.back().durationMs, 1000);
}

TEST(HotSpots, StatementsAreChargedToTheFunctionThatRanThem) {
    SmallTrace trace;
    trace.Step("10:00:00.000", "call A 1");
    trace.Step("10:00:01.000", "sql K1 10:00:00.500 fetched");
    trace.Step("10:00:02.000", "return A 1");
    trace.Step("10:00:03.250", "sql K1 10:00:03.000 none");
    trace.Step("10:00:04.000", "sql K2 - fetched");  // no start stamp: no time
    const HotSpotReport report = trace.Report();
    ASSERT_EQ(report.statements.size(), 2u);
    const HotSpotStatement& k1 = report.statements[0];
    EXPECT_EQ(k1.key, "K1");
    EXPECT_EQ(k1.executions, 2);
    EXPECT_EQ(k1.totalMs, 750);
    EXPECT_EQ(k1.minMs, 250);
    EXPECT_EQ(k1.maxMs, 500);
    EXPECT_EQ(k1.fetched, 1);
    EXPECT_EQ(k1.notFound, 1);
    EXPECT_EQ(k1.callers, (std::vector<std::string_view>{"A", ""}));
    EXPECT_EQ(report.statements[1].executions, 1);
    EXPECT_EQ(report.statements[1].timed, 0);
    EXPECT_EQ(Function(report, "A").statementMs, 500);
    EXPECT_EQ(report.overview.statementsMs, 750);
    EXPECT_EQ(report.overview.executions, 3);
    EXPECT_EQ(report.overview.distinctStatements, 2);
}

TEST(HotSpots, PathsBeyondTheLimitAreLeftOutOfTheTreeOnly) {
    // Room for two paths: B's calls fill it, and A's path, which returns
    // after them, is left out, and so is C's below it, though C returned first.
    SmallTrace trace(2);
    trace.Step("10:00:00.000", "call B 1");
    trace.Step("10:00:01.000", "call D 2");
    trace.Step("10:00:02.000", "return D 2");
    trace.Step("10:00:02.500", "return B 1");
    trace.Step("10:00:03.000", "call A 1");
    trace.Step("10:00:04.000", "call C 2");
    trace.Step("10:00:05.000", "return C 2");
    trace.Step("10:00:07.000", "return A 1");
    const HotSpotReport report = trace.Report();
    EXPECT_TRUE(report.overview.pathsLeftOut);
    ASSERT_EQ(report.paths.size(), 3u);  // all functions, B, D
    EXPECT_EQ(report.paths[1].name, "B");
    EXPECT_EQ(report.paths[1].totalMs, 2500);
    EXPECT_EQ(report.paths[1].selfMs, 1500);
    EXPECT_EQ(report.paths[2].name, "D");
    EXPECT_EQ(report.paths[2].parent, 1u);
    EXPECT_EQ(Function(report, "A").totalMs, 4000);
    EXPECT_EQ(Function(report, "C").totalMs, 1000);
    ExpectSelfTimesAddUp(report);
}

TEST(HotSpots, StampsAreReadAsTheGrammarReadsThem) {
    const char* lines[] = {
        "Dec 12 10:00:00.100\tx", "Dec 12 23:59:59.999", "Dec 12 00:00:00.000", "Dec 12 10:00:00.1x9",
        "Dec 12 10:00:00",        "Dec 12 24:00:00.000", "Dec 12 10:60:00.000", "Dec 12 1:00:00.000",
        "short",                  "",                    "Dec 12 10:00:0",      "   mnOrderNumber         [12345]",
    };
    for (const char* line : lines) {
        const TraceTime parsed = ParseTraceTime(line, kToday);
        const int32_t expected =
            parsed.IsSet() ? static_cast<int32_t>(TraceTimeMillis(parsed) - static_cast<int64_t>(kToday) * 86400000) : -1;
        EXPECT_EQ(StampOfDayMs(line), expected) << line;
    }
}

}  // namespace
