/*
 * Pins down how single trace lines are read. The tests cover where the separator fields lie and
 * whether a line carries a time stamp. They cover how the stamp becomes a TraceTime of day number,
 * fraction and milliseconds, and how such times are subtracted and printed. Call and return lines
 * must yield their level and function name, and the text helpers the reading uses are checked
 * beside them. Stamps are parsed against kToday, so the expected values follow from that day
 * number.
 */
#include "optimize/TraceGrammar.h"
#include "base/Text.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {


TEST(Separators, FirstAndSecondTabOrTheDashForm) {
    struct Case {
        std::string line;
        int first, second;
    } cases[] = {
        {"Dec 12 10:00:00.100\tmod\t- msg", 19, 23},
        {"Dec 12 10:00:00.100\tonly one tab", 19, -1},
        {"no separators at all", -1, -1},
        // dash at 20 and the first TAB beyond 26: the dash opens the module field
        {"Dec 12 10:00:00.100 - 4512/3340 MAIN\t- msg", 20, 36},
        {"Dec 12 10:00:00.100 - 4512/3340 MAIN\t- msg\tmore", 20, 36},
        // first TAB at 26 is not beyond 26: plain TAB rule
        {"Dec 12 10:00:00.100 - 4512\tx\ty", 26, 28},
        // a dash before index 20 makes the one at 20 not the first dash
        {"Dec-12 10:00:00.100 - 4512/3340 MAIN\t- msg", 36, -1},
        {"Dec 12 10:00:00.100 - 4512/3340 MAIN no tab", -1, -1},
    };
    // In the first case the stamp fills indexes 0 to 18, so the TABs sit at 19 and 23. With a dash
    // at 20 and a TAB past 26, the dash takes the first place and that TAB the second.
    for (const Case& c : cases) {
        const Separators seps = FindSeparators(c.line);
        EXPECT_EQ(seps.firstSep, c.first) << c.line;
        EXPECT_EQ(seps.secondSep, c.second) << c.line;
    }
}

// The markers are a blank at 3, a digit at 4, a blank at 6 and a colon at 9, so a line needs at
// least 10 characters. TimeOfDayText takes up to eight characters from index 7: "10" from a
// 9-character line, nothing from a shorter one.
TEST(TimedLine, LooksOnlyAtTheFourMarkerPositions) {
    EXPECT_TRUE(IsTimedLine("Dec 12 10:00:00.100 msg"));
    EXPECT_TRUE(IsTimedLine("xyz 9x yy:"));  // no other character matters
    EXPECT_FALSE(IsTimedLine("Dec 12 10"));  // 9 characters
    EXPECT_FALSE(IsTimedLine("Dec x2 10:00:00.100"));
    EXPECT_FALSE(IsTimedLine("Dec 12 10-00:00.100"));
    EXPECT_EQ(TimeOfDayText("Dec 12 10:00:00.100"), "10:00:00");
    EXPECT_EQ(TimeOfDayText("Dec 12 10"), "10");
    EXPECT_EQ(TimeOfDayText("short"), "");
}

TEST(ParseTraceTime, KeepsWhatWasReadBeforeAFailure) {
    const TraceTime t = ParseTraceTime("Dec 12 10:00:01.005 x", kToday);
    // 10:00:01 is 36001 seconds into the day; it is added to the day count times 86400, scaled to
    // milliseconds, and the 5 ms are added last.
    EXPECT_EQ(TraceTimeMillis(t), (46000LL * 86400 + 36001) * 1000 + 5);

    EXPECT_FALSE(ParseTraceTime("Dec 12 24:00:00.000", kToday).IsSet());
    EXPECT_FALSE(ParseTraceTime("Dec 12 10:60:00.000", kToday).IsSet());
    EXPECT_FALSE(ParseTraceTime("no time here", kToday).IsSet());
    EXPECT_FALSE(ParseTraceTime("", kToday).IsSet());

    // An hour of 24 or a minute of 60 leaves the time unset. A bad millisecond field keeps the
    // parsed time with msec 0, and a stamp without milliseconds still counts as set.
    const TraceTime badMs = ParseTraceTime("Dec 12 10:00:00.x12", kToday);
    EXPECT_TRUE(badMs.IsSet());
    EXPECT_EQ(badMs.msec, 0);
    EXPECT_TRUE(ParseTraceTime("Dec 12 10:00:00", kToday).IsSet());  // no milliseconds at all
}

TEST(TraceTimeMillis, RoundsTheSecondsAsLlroundDoes) {
    // Halves go away from zero, the double just below a half does not, and
    // values too large for an exact fraction take the library's way.
    const double seconds[] = {0.0,          0.5,      1.5,       2.5,       -0.5,
                              -1.5,         0.49999999999999994,  -0.49999999999999994,
                              3974400000.4, 3974400000.5, 3974400000.6, -3974400000.5,
                              4503599627370495.0, 4503599627370497.0, 5e15, -5e15};
    // The product is computed at run time, as the pass does (a constant
    // folded by the compiler may round otherwise in the 32-bit x87 build).
    const auto expected = [](TraceTime t) {
        const volatile double day = t.dayTime;
        const volatile double product = day * 86400.0;
        return std::llround(product) * 1000 + t.msec;
    };
    for (const double s : seconds) {
        const TraceTime t{s / 86400.0, 7};
        EXPECT_EQ(TraceTimeMillis(t), expected(t)) << s;
    }
    // Every stamp of a day and the days around today's number.
    for (int day = -1; day <= 1; ++day) {
        // Stepping by 7 seconds over three days gives about 37,000 stamps, each compared with the
        // run-time llround.
        for (int second = 0; second < 86400; second += 7) {
            const TraceTime t{kToday + day + second / 86400.0, 0};
            ASSERT_EQ(TraceTimeMillis(t), expected(t)) << day << " " << second;
        }
    }
}

TEST(TraceTimeDiff, BorrowsASecondAndIsExact) {
    const TraceTime a = ParseTraceTime("Dec 12 10:00:01.005", kToday);
    const TraceTime b = ParseTraceTime("Dec 12 10:00:00.995", kToday);
    // 1.005 minus 0.995 borrows one second from the day part, leaving 10 ms and a day part of
    // zero.
    const TraceTime d = TraceTimeDiff(a, b);
    EXPECT_EQ(d.msec, 10);
    EXPECT_NEAR(d.dayTime, 0.0, 1e-12);
    EXPECT_EQ(TraceTimeMillis(TraceTimeDiff(a, a)), 0);
    EXPECT_EQ(TraceTimeDiff(a, a).msec, 0);
}

TEST(TraceTimeDiff, AcrossMidnightCountsTheRealSpan) {
    const TraceTime before = ParseTraceTime("Dec 12 23:59:59.000", kToday);
    const TraceTime after = ParseTraceTime("Dec 13 00:00:01.000", kToday);
    // Both stamps use the same day number, so the 00:00:01 stamp reads as nearly a day before
    // 23:59:59. In this order DurationMs counts the two real seconds, while the reverse order
    // gives the unwrapped 86,398,000 ms.
    EXPECT_EQ(DurationMs(before, after), 2000);
    EXPECT_EQ(FormatTraceDuration(TraceTimeDiff(after, before)), "00:00:02.000");
    // less than 12 hours backwards stays negative; forwards is never wrapped
    const TraceTime ten = ParseTraceTime("Dec 12 10:00:00.000", kToday);
    const TraceTime tenOne = ParseTraceTime("Dec 12 10:00:01.000", kToday);
    EXPECT_EQ(DurationMs(tenOne, ten), -1000);
    EXPECT_EQ(DurationMs(after, before), 86'398'000);
}

TEST(FormatTraceDuration, ShowsHoursToMillisecondsAndSign) {
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {
        {65'020, "00:01:05.020"},
        {1'020, "00:00:01.020"},
        {0, "00:00:00.000"},
        {-400, "-00:00:00.400"},
        {-3'600'000 - 5, "-01:00:00.005"},
        {86'400'000 + 1'000, "00:00:01.000"},  // a whole day wraps
    };
    // A negative span prints a minus and then its absolute parts, and a span past one day shows
    // only the remainder.
    for (const Case& c : cases) EXPECT_EQ(FormatTraceDuration(TraceTimeFromMillis(c.ms)), c.text) << c.ms;
}

TEST(TextHelpers, StripQuotesZeroPadSpaces) {
    EXPECT_EQ(StripQuotes("\"C:\\a b\\jdedebug.log\""), "C:\\a b\\jdedebug.log");
    // A pair of quotes with nothing between them is kept, but a lone quote at either end goes.
    // ZeroPad widens without shortening, and a negative Spaces count gives nothing.
    EXPECT_EQ(StripQuotes("\"\""), "\"\"");
    EXPECT_EQ(StripQuotes("\"x\""), "x");
    EXPECT_EQ(StripQuotes("\"abc"), "abc");
    EXPECT_EQ(StripQuotes("abc\""), "abc");
    EXPECT_EQ(ZeroPad(7, 3), "007");
    EXPECT_EQ(ZeroPad(123, 3), "123");
    EXPECT_EQ(ZeroPad(12345, 3), "12345");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(0), "");
    EXPECT_EQ(Spaces(-2), "");
}

// FindText must answer exactly as string_view::find does.
TEST(TextHelpers, FindTextAgreesWithFind) {
    struct Case {
        std::string_view text;
        std::string_view needle;
        size_t from;
    };
    const Case cases[] = {
        {"SELECT * FROM  F4211 WHERE  A = 1", " FROM ", 0},
        {"SELECT * FROM  F4211 WHERE  A = 1", " WHERE ", 14},
        {"SELECT * FROMX FROM ", " FROM ", 0},  // the needle ends the text
        {"SELECT * FROM", " FROM ", 0},         // cut short
        {"  FROM FROM ", " FROM ", 1},
        {"    ", "  ", 1},                      // blanks only
        {"abc", "", 2},
        {"abc", "", 3},
        {"abc", "x", 4},                        // past the end
        {"", " for ", 0},
        {"Return value is 0 for  F4211. for X", " for ", 18},
        {"aaaaab", "aab", 0},
    };
    for (const Case& c : cases) {
        // The cases cover a needle ending the text, text cut short, an empty needle at and before
        // the end, and a start past the end expecting npos. They also include a partial match that
        // must restart, aab in aaaaab.
        EXPECT_EQ(FindText(c.text, c.needle, c.from), c.text.find(c.needle, c.from))
            << '"' << c.text << "\" / \"" << c.needle << "\" from " << c.from;
    }
}

TEST(CallAndReturnLines, LevelsAndNames) {
    struct Case {
        std::string line;
        std::optional<int> callLevel;
        std::string callName;
    } calls[] = {
        {"Calling Business function GetPrice for B1. App (BSFNLevel = 2)", 2, "GetPrice"},
        {"Calling Business function F4211FSEndDoc from Level 1 for USERID. Application Name [P4210], "
         "Version [ZJDE0001] (BSFNLevel = 1)", 1, "F4211FSEndDoc"},
        {"Calling Business function F4111EditLine from LoadConfirmEditLine for JDE. x (BSFNLevel = 3)", 3,
         "F4111EditLine"},
        {"Calling Business function X0010GetNextNumber. Application Name [ ], Version [ ] (BSFNLevel = 1)", 1,
         "X0010GetNextNumber"},
        {"Calling Business function Foo for U. (BSFNLevel = )", std::nullopt, "Foo"},
        {"Calling Business function Foo for U. (BSFNLevel = 51)", std::nullopt, "Foo"},
        {"Calling Business function Foo for U. (BSFNLevel = 50)", 50, "Foo"},
        {"Calling Business function Foo for U. (BSFNLevel = 99999999999)", std::nullopt, "Foo"},
        {"Calling Business function Foo for U. no level", std::nullopt, "Foo"},
    };
    // A level is taken only from 1-to-50 style numbers up to 50; an empty number, 51 or an
    // overflowing value gives none. The call name is the word after the call phrase, ended by a
    // blank or a period.
    for (const Case& c : calls) {
        EXPECT_EQ(CallLineLevel(c.line), c.callLevel) << c.line;
        EXPECT_EQ(CallLineName(c.line), c.callName) << c.line;
    }
    EXPECT_EQ(ReturnLineLevel("Return value is 0 for F4211FSEndDoc. (BSFNLevel = 1)"), 1);
    EXPECT_EQ(ReturnLineName("Return value is 0 for F4211FSEndDoc. (BSFNLevel = 1)"), "F4211FSEndDoc");
    // The return name skips the blanks after " for " but runs to the period, so the blank before
    // it stays.
    EXPECT_EQ(ReturnLineName("Dec 12 10:00:00.000\tm\t- Return value is 0 for  GetPrice . (BSFNLevel = 2)"),
              "GetPrice ");
}

}  // namespace
