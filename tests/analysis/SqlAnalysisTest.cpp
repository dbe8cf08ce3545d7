/*
 * Checks the SQL analysis from trace line to written report. BuildSqlKey turns a statement line
 * into a key: the detailed form keeps the WHERE and ORDER BY skeleton, and the short form keeps
 * only the table. CheckFetchLine spots the lines that end a statement. Analyzer::FollowSqlProtocol
 * holds a statement as Pending until a fetch line ends it, then records the execution through
 * SqlStatementExecuted and FindOrAddSql into SqlList. ReportBlock and BuildSqlReport format the
 * records. The last tests run the whole pass over a trace folder and compare the SQLs file it
 * writes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalyzerClasses.h"
#include "optimize/OptimizationRun.h"
#include "tests/TraceFolder.h"

namespace {


// A stamped trace line in the TAB form the client writes.
std::string Stamped(const std::string& clock, const std::string& message) {
    // Gives "Dec 12 <clock>", a TAB, the field "4512/3340 WRK", a TAB and "- <message>".
    // ParseTraceTime reads the stamp with kToday as the date.
    return "Dec 12 " + clock + "\t4512/3340 WRK\t- " + message;
}

// ---------------------------------------------------------------------------
// Statement keys

struct KeyCase {
    std::string line;
    std::string detailed;
    std::string shortKey;
    // True unless a case sets it, so only the case that passes false checks the rule turned off.
    bool ignoreSystemTables = true;
};

TEST(SqlKey, KeysOfStatementLines) {
    // An empty expected key means the line is not analysed. The first case shows what is dropped:
    // the column list, the compared values with their operators, and ASC. Some short values stay,
    // as "A = 1" and "A = -5" do, and DESC stays.
    const std::vector<KeyCase> cases = {
        {"SELECT * FROM DTA.F5501  WHERE  ( C1 = 1234.000000 AND C2 = 'SO' )  ORDER BY C1 ASC,C3 ASC",
         "SELECT FROM DTA.F5501 WHERE ( C1 AND C2 ) ORDER BY C1,C3", "SELECT FROM DTA.F5501"},
        // One blank before WHERE: the table name keeps its last character.
        {"SELECT * FROM T1 WHERE A = 12", "SELECT FROM T1 WHERE A", "SELECT FROM T1"},
        // A one-character value in the last examined position stays.
        {"SELECT * FROM T1 WHERE A = 1", "SELECT FROM T1 WHERE A = 1", "SELECT FROM T1"},
        {"SELECT * FROM DTA.F5502  ORDER BY C1 ASC", "SELECT FROM DTA.F5502", "SELECT FROM DTA.F5502"},
        {"SELECT * FROM T1  WHERE  ( ( A = 1 ) AND ( B = 2 ) )", "SELECT FROM T1 WHERE (( A ) AND ( B ))",
         "SELECT FROM T1"},
        {"SELECT * FROM T1  WHERE  ( A = -5 AND B = C.D AND E <> SPACE )",
         "SELECT FROM T1 WHERE ( A = -5 AND B = C.D AND E )", "SELECT FROM T1"},
        {"SELECT C1 FROM DTA.F5503  WHERE  ( C1 >= 100 )  FOR UPDATE OF C1 = 5",
         "SELECT FROM DTA.F5503 WHERE ( C1 ) FOR UPDATE OF C1 = 5", "SELECT FROM DTA.F5503"},
        {"SELECT COUNT(*) FROM DTA.F5503", "SELECT FROM DTA.F5503", "SELECT FROM DTA.F5503"},
        {"SELECT * FROM SYS.F98611  WHERE  ( C1 = 'X' )", "", ""},
        // The window after FROM reaches the column F9X.
        {"SELECT * FROM F5504 WHERE ( F9X = 1 )", "", ""},
        {"SELECT * FROM PRODCTL.F00921  WHERE  ( A = 1 )", "", ""},
        // With the system-table rule off such statements are analysed too.
        {"SELECT * FROM SYS.F98611  WHERE  ( C1 = 'X' )", "SELECT FROM SYS.F98611 WHERE ( C1 )",
         "SELECT FROM SYS.F98611", false},

        // Spacing as real clients write it.
        {"SELECT  *  FROM PRODCTL.F0004  WHERE  ( DTSY = '49' AND DTRT = 'SD' )",
         "SELECT FROM PRODCTL.F0004 WHERE ( DTSY AND DTRT )", "SELECT FROM PRODCTL.F0004"},
        {"SELECT * FROM CRPCTL/F00021 WHERE ( NLKCO = '00021' AND NLCTRY = 0 )",
         "SELECT FROM CRPCTL/F00021 WHERE ( NLKCO AND NLCTRY )", "SELECT FROM CRPCTL/F00021"},
        {"SELECT * FROM CRPCTL/F00022 WHERE ( NLKCO = '00021' )", "SELECT FROM CRPCTL/F00022 WHERE ( NLKCO )",
         "SELECT FROM CRPCTL/F00022"},
        {"SELECT * FROM PRODDTA.F4211  WHERE  ( ( SDKCOO = '00001' AND SDDOCO = 1234 )  AND  "
         "( SDLNID >= 1000 AND SDNXTR <> SPACE ) )",
         "SELECT FROM PRODDTA.F4211 WHERE (( SDKCOO AND SDDOCO ) AND ( SDLNID AND SDNXTR ))",
         "SELECT FROM PRODDTA.F4211"},
        {"SELECT * FROM T1  WHERE  ( A < -1 AND B = 2.5 AND C = 1,234.50 AND D = \"x y\" )",
         "SELECT FROM T1 WHERE ( A < -1 AND B AND C AND D )", "SELECT FROM T1"},
        {"SELECT * FROM T1  WHERE  ( A = 1 )  ORDER BY C1 DESC,C2 ASC", "SELECT FROM T1 WHERE ( A ) ORDER BY C1 DESC,C2",
         "SELECT FROM T1"},
        // The stamp and the module field in front do not matter.
        {Stamped("10:00:00.100", "SELECT * FROM PRODDTA.F0101  WHERE  ( ABAN8 = 1001 )"),
         "SELECT FROM PRODDTA.F0101 WHERE ( ABAN8 )", "SELECT FROM PRODDTA.F0101"},
        {"SELECT * FROM T1   ", "SELECT FROM T1", "SELECT FROM T1"},

        // Lines that are no statement to analyse.
        {"select * from T1 where A = 1", "", ""},
        {"UPDATE PRODDTA.F4211 SET SDNXTR = '540' WHERE ( SDDOCO = 1 )", "", ""},
        {"SELECT * INTO T1", "", ""},
        {"", "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is keyed twice under the same system-table flag: once detailed, once short.
        EXPECT_EQ(BuildSqlKey(c.line, true, c.ignoreSystemTables), c.detailed);
        EXPECT_EQ(BuildSqlKey(c.line, false, c.ignoreSystemTables), c.shortKey);
    }
}

// A long column list puts FROM far into the line; the table must still be found.
TEST(SqlKey, FromFarIntoTheLine) {
    // The list grows past 1200 characters, so FROM starts beyond position 1200.
    std::string columns;
    while (columns.size() < 1200) columns.append("SDCOLUMN").append(std::to_string(columns.size())).append(", ");
    columns += "SDLAST";
    const std::string withoutWhere = "SELECT " + columns + " FROM PRODDTA.F4211";
    EXPECT_EQ(BuildSqlKey(withoutWhere, false, true), "SELECT FROM PRODDTA.F4211");
    EXPECT_EQ(BuildSqlKey(withoutWhere, true, true), "SELECT FROM PRODDTA.F4211");

    // Two blanks around WHERE, as the clients write it.
    const std::string withWhere = withoutWhere + "  WHERE  ( SDDOCO = 1 )";
    EXPECT_EQ(BuildSqlKey(withWhere, false, true), "SELECT FROM PRODDTA.F4211");
    // The detailed key still finds the WHERE part after the distant FROM and reduces it to the
    // column name.
    EXPECT_EQ(BuildSqlKey(withWhere, true, true), "SELECT FROM PRODDTA.F4211 WHERE ( SDDOCO )");
}

// Only the first 1000 characters of the WHERE part are kept.
TEST(SqlKey, LongWherePartIsCut) {
    std::string conditions;
    // Each condition adds about 12 characters, and the loop stops once 1500 are reached. That puts
    // the final "Z = 1" well beyond the 1000-character cut.
    for (int i = 0; conditions.size() < 1500; ++i) conditions.append("C").append(std::to_string(i)).append(" = 'V' AND ");
    std::string line = "SELECT * FROM T1  WHERE  ( ";
    line.append(conditions).append("Z = 1 )");
    const std::string key = BuildSqlKey(line, true, true);
    // rfind(..., 0) == 0 tests that the key starts with this text.
    EXPECT_EQ(key.rfind("SELECT FROM T1 WHERE ( C0 AND C1 AND C2 AND ", 0), 0u) << key;
    EXPECT_EQ(key.find("Z"), std::string::npos);
    // Values are dropped from the kept part, so the key ends up shorter than the 1000 characters
    // it was cut from.
    EXPECT_LT(key.size(), 1000u);
}

TEST(SqlKey, FetchLines) {
    // endsStatement is whether the line closes a pending statement. fetched is whether it counts
    // as a fetched record rather than a not-found one.
    struct Case {
        std::string line;
        bool endsStatement, fetched;
    };
    // Only the exact capitalisation ends a statement. Of the two phrases, only "Fetched the
    // record" counts as fetched.
    const std::vector<Case> cases = {
        {Stamped("10:00:00.100", "Fetched the record (hRequest 2B341CA8)"), true, true},
        {Stamped("10:00:00.100", "No More Data found (hRequest 2B341CA8)"), true, false},
        {"Fetched the record", true, true},
        {"fetched the record", false, false},
        {"No more data found", false, false},
        {Stamped("10:00:00.100", "SELECT * FROM T1"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FetchCheck check = CheckFetchLine(c.line);
        EXPECT_EQ(check.endsStatement, c.endsStatement);
        EXPECT_EQ(check.fetched, c.fetched);
    }
}

// ---------------------------------------------------------------------------
// Calling protocol and recording

// One line as the pass hands it over, with the function it is in.
struct FedLine {
    std::string line;
    std::string function;
};

// The table as one text per record: key, calls, ms, fetched, not found, callers.
std::vector<std::string> Summary(const Analyzer& analyzer) {
    std::vector<std::string> rows;
    if (!analyzer.SqlList) return rows;
    for (const auto& sql : *analyzer.SqlList) {
        std::string callers;
        for (const std::string& caller : sql->Callers) callers += (callers.empty() ? "" : ",") + caller;
        rows.push_back(sql->Statement + "|" + std::to_string(sql->Calls) + "|" + std::to_string(sql->TotalTime) +
                       "|" + std::to_string(sql->Fetched) + "|" + std::to_string(sql->NotFound) + "|" + callers);
    }
    return rows;
}

struct ProtocolCase {
    std::string name;
    std::vector<FedLine> lines;
    std::vector<std::string> expected;
    // Defaults: short keys, system tables ignored and callers collected. Cases override them by
    // position after expected.
    bool detailed = false;
    bool ignoreSystemTables = true;
    bool collectCallers = true;
};

TEST(SqlProtocol, ExecutionsRecorded) {
    const std::string fetched = "Fetched the record (hRequest 2B341CA8)";
    const std::string noMore = "No More Data found (hRequest 2B341CA8)";
    // Times are fetch stamp minus statement stamp. In the first case 10:00:03.500 - 10:00:01.000
    // gives 2500 ms. An empty function name is recorded as "_main_".
    const std::vector<ProtocolCase> cases = {
        {"statement then fetch",
         {{Stamped("10:00:01.000", "SELECT * FROM T1  WHERE  ( A = 1 )"), "N5500020"},
          {Stamped("10:00:03.500", fetched), "N5500020"}},
         {"SELECT FROM T1|1|2500|1|0|N5500020"}},
        {"the caller is the function current at the fetch line",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), "N5500020"}, {Stamped("10:00:01.010", noMore), "B5500010"}},
         {"SELECT FROM T1|1|10|0|1|B5500010"}},
        {"two statements then one fetch: only the second counts",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), ""},
          {Stamped("10:00:02.000", "SELECT * FROM T2"), ""},
          {Stamped("10:00:02.300", fetched), ""}},
         {"SELECT FROM T2|1|300|1|0|_main_"}},
        {"an ignored system-table statement leaves the earlier one pending",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), ""},
          {Stamped("10:00:02.000", "SELECT * FROM SYS.F98611  WHERE  ( C1 = 'X' )"), ""},
          {Stamped("10:00:04.000", noMore), ""}},
         {"SELECT FROM T1|1|3000|0|1|_main_"}},
        {"with the system-table rule off the later statement replaces it",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), ""},
          {Stamped("10:00:02.000", "SELECT * FROM SYS.F98611"), ""},
          {Stamped("10:00:04.000", noMore), ""}},
         {"SELECT FROM SYS.F98611|1|2000|0|1|_main_"},
         false,
         false},
        {"lower-case select is no statement",
         {{Stamped("10:00:01.000", "select * from T1"), ""}, {Stamped("10:00:02.000", fetched), ""}},
         {}},
        {"fetch with nothing pending is ignored",
         {{Stamped("10:00:00.000", fetched), ""},
          {Stamped("10:00:01.000", "SELECT * FROM T1"), ""},
          {Stamped("10:00:02.000", fetched), ""},
          {Stamped("10:00:03.000", noMore), ""}},
         {"SELECT FROM T1|1|1000|1|0|_main_"}},
        {"statement and fetch on the same line",
         {{Stamped("10:00:01.000", "SELECT * FROM T1  WHERE  ( A = 1 ) Fetched the record"), ""}},
         {"SELECT FROM T1|1|0|1|0|_main_"}},
        {"a statement that never sees its fetch is not counted",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), ""}},
         {}},
        {"across midnight",
         {{Stamped("23:59:59.900", "SELECT * FROM T1"), ""}, {Stamped("00:00:00.400", fetched), ""}},
         {"SELECT FROM T1|1|500|1|0|_main_"}},
        {"an untimed statement line counts no time",
         {{"   SELECT * FROM T1", ""}, {Stamped("10:00:02.000", fetched), ""}},
         {"SELECT FROM T1|1|0|1|0|_main_"}},
        {"an untimed fetch line counts no time",
         {{Stamped("10:00:02.000", "SELECT * FROM T1"), ""}, {"Fetched the record", ""}},
         {"SELECT FROM T1|1|0|1|0|_main_"}},
        {"keys in first-seen order, compared byte for byte",
         {{Stamped("10:00:01.000", "SELECT * FROM T2  WHERE  ( A = 1 )"), ""},
          {Stamped("10:00:01.100", fetched), ""},
          {Stamped("10:00:02.000", "SELECT * FROM t2  WHERE  ( A = 1 )"), ""},
          {Stamped("10:00:02.200", fetched), ""},
          {Stamped("10:00:03.000", "SELECT * FROM T1  WHERE  ( A = 1 )"), ""},
          {Stamped("10:00:03.300", noMore), ""},
          {Stamped("10:00:04.000", "SELECT * FROM T2  WHERE  ( A = 2 )"), ""},
          {Stamped("10:00:04.400", noMore), ""}},
         {"SELECT FROM T2 WHERE ( A )|2|500|1|1|_main_", "SELECT FROM t2 WHERE ( A )|1|200|1|0|_main_",
          "SELECT FROM T1 WHERE ( A )|1|300|0|1|_main_"},
         true},
        {"callers sorted and unique without regard to case; the first spelling stays",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), "N5500020"},
          {Stamped("10:00:01.000", fetched), "N5500020"},
          {Stamped("10:00:02.000", "SELECT * FROM T1"), "b5500010"},
          {Stamped("10:00:02.000", fetched), "b5500010"},
          {Stamped("10:00:03.000", "SELECT * FROM T1"), "B5500010"},
          {Stamped("10:00:03.000", fetched), "B5500010"},
          {Stamped("10:00:04.000", "SELECT * FROM T1"), "n5500020"},
          {Stamped("10:00:04.000", fetched), "n5500020"},
          {Stamped("10:00:05.000", "SELECT * FROM T1"), "A4200010"},
          {Stamped("10:00:05.000", fetched), "A4200010"}},
         {"SELECT FROM T1|5|0|5|0|A4200010,b5500010,N5500020"}},
        {"callers are not collected while the option is off",
         {{Stamped("10:00:01.000", "SELECT * FROM T1"), "N5500020"}, {Stamped("10:00:01.000", fetched), ""}},
         {"SELECT FROM T1|1|0|1|0|"},
         false,
         true,
         false},
    };
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Analyzer for each case, so no Pending statement or record carries over between
        // cases.
        Analyzer analyzer;
        ExtraSettings settings;
        settings.SQL_IgnoreSystemTables = c.ignoreSystemTables;
        settings.SQL_ShowCallFuncsList = c.collectCallers;
        // Lines go in trace order; the pairing depends on it.
        for (const FedLine& fed : c.lines) analyzer.FollowSqlProtocol(fed.line, fed.function, settings, c.detailed, kToday);
        EXPECT_EQ(Summary(analyzer), c.expected);
        // HasSqlList agrees with whether at least one execution was recorded.
        EXPECT_EQ(analyzer.HasSqlList(), !c.expected.empty());
    }
}

// The pass takes the returned time as its latest analysed time.
TEST(SqlProtocol, StartTimeHandedToThePass) {
    Analyzer analyzer;
    const ExtraSettings settings;
    auto feed = [&](const std::string& line) {
        return analyzer.FollowSqlProtocol(line, "", settings, false, kToday);
    };
    // A time is returned only when a stamped statement line starts a new pending statement.
    const std::optional<TraceTime> started = feed(Stamped("10:00:01.250", "SELECT * FROM T1"));
    ASSERT_TRUE(started.has_value());
    // Compared in milliseconds against the same stamp parsed directly.
    EXPECT_EQ(TraceTimeMillis(*started), TraceTimeMillis(ParseTraceTime(Stamped("10:00:01.250", ""), kToday)));

    // Fetch lines, ignored system-table statements and other text return no time.
    EXPECT_FALSE(feed(Stamped("10:00:02.000", "Fetched the record")).has_value());
    EXPECT_FALSE(feed(Stamped("10:00:03.000", "SELECT * FROM SYS.F98611")).has_value());
    EXPECT_FALSE(feed(Stamped("10:00:03.000", "nothing to see")).has_value());
    // A line without a stamp must not pull the end of the trace back to zero.
    EXPECT_FALSE(feed("   SELECT * FROM T2").has_value());
    // The unstamped statement still becomes the pending one.
    EXPECT_EQ(analyzer.Pending.key, "SELECT FROM T2");
    // A line that both starts and ends a statement returns its start time and leaves nothing
    // pending.
    EXPECT_TRUE(feed(Stamped("10:00:04.000", "SELECT * FROM T3 No More Data found")).has_value());
    EXPECT_TRUE(analyzer.Pending.key.empty());
}

TEST(SqlProtocol, IndexFollowsTheList) {
    Analyzer analyzer;
    // FindOrAddSql returns the record's index in SqlList and appends a new record for an unseen
    // key.
    EXPECT_EQ(analyzer.FindOrAddSql("SELECT FROM T1"), 0u);
    EXPECT_EQ(analyzer.FindOrAddSql("SELECT FROM T2"), 1u);
    EXPECT_EQ(analyzer.FindOrAddSql("SELECT FROM T1"), 0u);
    // Keys match exactly, so a trailing blank gives a third record.
    EXPECT_EQ(analyzer.FindOrAddSql("SELECT FROM T1 "), 2u);
    ASSERT_EQ(analyzer.SqlList->size(), 3u);
    EXPECT_EQ((*analyzer.SqlList)[2]->Statement, "SELECT FROM T1 ");
    // A new record starts with no calls; the caller of FindOrAddSql does the counting.
    EXPECT_EQ((*analyzer.SqlList)[2]->Calls, 0);

    // A list dropped by hand leaves no stale index behind.
    analyzer.SqlList.reset();
    // After the list is dropped, the first key gets index 0 in a new list, not its old index 1.
    EXPECT_EQ(analyzer.FindOrAddSql("SELECT FROM T2"), 0u);
    EXPECT_EQ(analyzer.SqlList->size(), 1u);
}

// ---------------------------------------------------------------------------
// Report

TEST(SqlReport, WorkedExample) {
    Analyzer analyzer;
    const ExtraSettings settings;
    const std::string key = "SELECT FROM DTA.F5501";
    auto at = [](const std::string& clock) { return ParseTraceTime(Stamped(clock, ""), kToday); };
    // The fifth argument chooses fetched (true) or not found (false).
    analyzer.SqlStatementExecuted(key, "N5500020", at("10:00:00.000"), at("10:00:04.000"), true, true);
    analyzer.SqlStatementExecuted(key, "B5500010", at("10:00:10.000"), at("10:00:14.000"), true, true);
    analyzer.SqlStatementExecuted(key, "N5500020", at("10:00:20.000"), at("10:00:24.500"), false, true);

    // Worked numbers: 4 + 4 + 4.5 = 12.5 s, 12.5 / 3 = 4.167 sec/call and 12.5 / 250 = 5.0%. In
    // the report, callers are sorted and joined by comma and space.
    EXPECT_EQ(analyzer.BuildSqlReport(settings, 250.0),
              "SQL Statement: SELECT FROM DTA.F5501\r\n"
              "        Calls: 3\r\n"
              "         Time:  12.50 sec     4.167 sec/call     5.0%\r\n"
              "         Recs: 2 fetched / 1 not found\r\n"
              "         From: B5500010, N5500020\r\n"
              "\r\n");
}

struct BlockCase {
    std::string name;
    int64_t totalMs;
    int32_t calls;
    double totalTraceSeconds;
    // A value starting with the time label is compared against that one line only.
    std::string expected;  // whole block, or its time line when it starts with "         Time:"
    bool suppressFast = false;
    bool showRecs = true;
    bool showCallers = true;
};

TEST(SqlReport, BlockEdges) {
    const std::vector<BlockCase> cases = {
        {"no trace time: no share", 12500, 3, 0.0, "         Time:  12.50 sec     4.167 sec/call"},
        {"wide numbers are not cut", 12345500, 1, 12345.5, "         Time:12345.50 sec  12345.500 sec/call    100.0%"},
        {"half a second", 500, 1, 10.0, "         Time:   0.50 sec     0.500 sec/call     5.0%"},
        {"exact milliseconds round ties away from zero", 125, 1, 0.0, "         Time:   0.13 sec     0.125 sec/call"},
        {"a tie that floating point would miss", 15, 1, 0.0, "         Time:   0.02 sec     0.015 sec/call"},
        {"exactly five seconds is listed under SuppressFast", 5000, 2, 0.0,
         "SQL Statement: SELECT FROM T1\r\n        Calls: 2\r\n         Time:   5.00 sec     2.500 sec/call\r\n"
         "         Recs: 1 fetched / 1 not found\r\n         From: _main_\r\n\r\n",
         true},
        {"just below five seconds is not", 4999, 1, 0.0, "", true},
        {"fast statements are listed without SuppressFast", 4999, 1, 0.0,
         "SQL Statement: SELECT FROM T1\r\n        Calls: 1\r\n         Time:   5.00 sec     4.999 sec/call\r\n"
         "         Recs: 1 fetched / 0 not found\r\n         From: _main_\r\n\r\n"},
        {"without records the callers follow the time line", 1000, 2, 0.0,
         "SQL Statement: SELECT FROM T1\r\n        Calls: 2\r\n         Time:   1.00 sec     0.500 sec/call\r\n"
         "         From: _main_\r\n\r\n",
         false, false},
        {"without callers", 1000, 2, 0.0,
         "SQL Statement: SELECT FROM T1\r\n        Calls: 2\r\n         Time:   1.00 sec     0.500 sec/call\r\n"
         "         Recs: 1 fetched / 1 not found\r\n\r\n",
         false, true, false},
    };
    const std::string timeLabel = "         Time:";
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAnSql sql("SELECT FROM T1");
        sql.TotalTime = c.totalMs;
        sql.Calls = c.calls;
        // Fetched is fixed at 1 and NotFound is calls - 1, so the Recs line follows the call
        // count.
        sql.Fetched = 1;
        sql.NotFound = c.calls - 1;
        sql.Callers = {"_main_"};
        ExtraSettings settings;
        settings.SQL_SuppressFast = c.suppressFast;
        settings.SQL_ShowNumOfRecs = c.showRecs;
        settings.SQL_ShowCallFuncsList = c.showCallers;
        const std::string block = sql.ReportBlock(settings, c.totalTraceSeconds);
        // rfind(label, 0) == 0 is a starts-with test.
        if (c.expected.rfind(timeLabel, 0) == 0) {
            const size_t at = block.find(timeLabel);
            ASSERT_NE(at, std::string::npos) << block;
            // Cuts the block from the label up to the next CRLF.
            EXPECT_EQ(block.substr(at, block.find("\r\n", at) - at), c.expected);
        } else {
            EXPECT_EQ(block, c.expected);
        }
    }
}

// Fifty executions of 0.1 s add up to exactly 5 seconds: the rule must see
// the exact sum, which floating-point seconds would miss.
TEST(SqlReport, SuppressFastSeesExactSums) {
    Analyzer analyzer;
    ExtraSettings settings;
    settings.SQL_SuppressFast = true;
    const TraceTime start = ParseTraceTime(Stamped("10:00:00.000", ""), kToday);
    // The end differs from the start only in the second field, by 100, so each execution adds 100
    // ms.
    const TraceTime end{start.dayTime, 100};
    for (int i = 0; i < 50; ++i) analyzer.SqlStatementExecuted("SELECT FROM SLOW", "", start, end, true, true);
    for (int i = 0; i < 49; ++i) analyzer.SqlStatementExecuted("SELECT FROM FAST", "", start, end, true, true);
    // FAST sums to 49 * 100 + 99 = 4999 ms, one below SLOW's 5000 ms. Only an exact integer sum
    // separates the two under the five-second rule.
    analyzer.SqlStatementExecuted("SELECT FROM FAST", "", start, TraceTime{start.dayTime, 99}, true, true);

    const std::string report = analyzer.BuildSqlReport(settings, 0.0);
    EXPECT_NE(report.find("SQL Statement: SELECT FROM SLOW\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("SELECT FROM FAST"), std::string::npos) << report;
}

TEST(SqlReport, ListOrderAndEmptyList) {
    Analyzer analyzer;
    ExtraSettings settings;
    // An empty analyzer gives an empty report. The total line is not part of BuildSqlReport.
    EXPECT_EQ(analyzer.BuildSqlReport(settings, 10.0), "");

    const TraceTime start = ParseTraceTime(Stamped("10:00:00.000", ""), kToday);
    const TraceTime slow = ParseTraceTime(Stamped("10:00:06.000", ""), kToday);
    analyzer.SqlStatementExecuted("SELECT FROM B", "", start, slow, true, true);
    analyzer.SqlStatementExecuted("SELECT FROM A", "", start, start, true, true);
    analyzer.SqlStatementExecuted("SELECT FROM C", "", start, slow, true, true);
    const std::string all = analyzer.BuildSqlReport(settings, 10.0);
    // Blocks come in first-seen order (B, A, C), not by key or by time.
    EXPECT_LT(all.find("FROM B"), all.find("FROM A"));
    EXPECT_LT(all.find("FROM A"), all.find("FROM C"));

    settings.SQL_SuppressFast = true;
    const auto& list = *analyzer.SqlList;
    // Under SuppressFast, A's 0 ms block is dropped. The report is then exactly blocks 0 and 2
    // joined.
    EXPECT_EQ(analyzer.BuildSqlReport(settings, 10.0),
              list[0]->ReportBlock(settings, 10.0) + list[2]->ReportBlock(settings, 10.0));
}

// ---------------------------------------------------------------------------
// The whole run

// A trace folder whose runs write the SQL report.
class SqlReportFile : public TraceFolderTest {
protected:
    // Every run in this fixture writes the SQLs report.
    void SetUp() override { options.SQLList = true; }
};

TEST_F(SqlReportFile, WrittenByTheRun) {
    // The fetch lines are filtered out of the optimized log; the analysis
    // sees them all the same.
    WriteFileBytes(patterns, "Fetched the record\r\n");
    const std::vector<std::string> trace = {
        Stamped("10:00:00.000", "Starting the trace"),
        Stamped("10:00:01.000", "Calling Business function N5500020 for JDE. Application Name [P55001] "
                                "(BSFNLevel = 1)"),
        Stamped("10:00:02.000", "SELECT * FROM PRODDTA.F4211  WHERE  ( SDKCOO = '00001' AND SDDOCO = 1234 )"),
        Stamped("10:00:04.500", "Fetched the record (hRequest 2B341CA8)"),
        Stamped("10:00:05.000", "Return value is 0 for N5500020. (BSFNLevel = 1)"),
        Stamped("10:00:05.500", "Calling Business function B5500010 for JDE. Application Name [P55001] "
                                "(BSFNLevel = 1)"),
        Stamped("10:00:06.000", "SELECT  *  FROM PRODDTA.F4211  WHERE  ( SDKCOO = '00200' AND SDDOCO = 99 )"),
        Stamped("10:00:06.250", "No More Data found (hRequest 2B341CA8)"),
        Stamped("10:00:06.500", "Return value is 0 for B5500010. (BSFNLevel = 1)"),
        Stamped("10:00:07.000", "SELECT * FROM SYS.F98611  WHERE  ( OMENHV = 'PD' )"),
        Stamped("10:00:07.100", "select * from PRODDTA.F0101"),
        Stamped("10:00:08.000", "SELECT * FROM PRODDTA.F0101  WHERE  ( ABAN8 = 1001 )"),
        "   SELECT * FROM PRODDTA.F0006  WHERE  ( MCMCU = '         M30' )",
        "   Fetched the record",
    };
    std::string bytes;
    for (const std::string& line : trace) bytes += line + "\r\n";
    options.FunctionHierarchy = true;
    options.SQL_DetailStatements = true;
    // The functions report and detailed keys are both on for this run.
    const RunOutcome outcome = Run(bytes);

    ASSERT_EQ(outcome.status, RunStatus::Completed) << outcome.error.text;
    EXPECT_EQ(outcome.results.sqlsFile, dir.Path("res_jdedebug_SQLs.log"));
    // The first stamp to the last statement start: the untimed statement at
    // the end does not move the end of the trace.
    EXPECT_EQ(outcome.totalTraceMs, 8000);
    // The two F4211 lines give one detailed key despite their different spacing and values. Their
    // times are 2.5 s + 0.25 s = 2.75 s, so 1.375 sec/call and 2.75 / 8 = 34.4%. The SYS and
    // lower-case lines are not analysed. The F0101 statement is replaced by F0006 before any
    // fetch, so it is never recorded. F0006 has no stamps, so it counts 0 ms, with _main_ as
    // caller since no function is open. The report ends with two blank lines and the total.
    EXPECT_EQ(ReadFileBytes(dir.Path("res_jdedebug_SQLs.log")),
              "SQL Statement: SELECT FROM PRODDTA.F4211 WHERE ( SDKCOO AND SDDOCO )\r\n"
              "        Calls: 2\r\n"
              "         Time:   2.75 sec     1.375 sec/call    34.4%\r\n"
              "         Recs: 1 fetched / 1 not found\r\n"
              "         From: B5500010, N5500020\r\n"
              "\r\n"
              "SQL Statement: SELECT FROM PRODDTA.F0006 WHERE ( MCMCU )\r\n"
              "        Calls: 1\r\n"
              "         Time:   0.00 sec     0.000 sec/call     0.0%\r\n"
              "         Recs: 1 fetched / 0 not found\r\n"
              "         From: _main_\r\n"
              "\r\n"
              "\r\n"
              "\r\n"
              "Total processing time: 8 sec");
    EXPECT_EQ(ReadFileBytes(output).find("Fetched the record"), std::string::npos);
}

// The callers of a statement are the functions the trace is in, whether or
// not the functions report is written.
TEST_F(SqlReportFile, CallersWithoutTheFunctionsReport) {
    // All three statements reduce to the same key, so one record gathers the callers. The first
    // runs before any call (_main_), the second inside N5500020, and the third after N5500020
    // returned (B5500010).
    const std::string trace =
        Stamped("10:00:00.000", "SELECT * FROM PRODDTA.F0101  WHERE  ( ABAN8 = 1 )") + "\r\n" +
        Stamped("10:00:00.100", "Fetched the record") + "\r\n" +
        Stamped("10:00:01.000", "Calling Business function B5500010 for JDE. (BSFNLevel = 1)") + "\r\n" +
        Stamped("10:00:02.000", "Calling Business function N5500020 for JDE. (BSFNLevel = 2)") + "\r\n" +
        Stamped("10:00:03.000", "SELECT * FROM PRODDTA.F0101  WHERE  ( ABAN8 = 2 )") + "\r\n" +
        Stamped("10:00:03.500", "Fetched the record") + "\r\n" +
        Stamped("10:00:04.000", "Return value is 0 for N5500020. (BSFNLevel = 2)") + "\r\n" +
        Stamped("10:00:05.000", "SELECT * FROM PRODDTA.F0101  WHERE  ( ABAN8 = 3 )") + "\r\n" +
        Stamped("10:00:05.250", "No More Data found") + "\r\n" +
        Stamped("10:00:06.000", "Return value is 0 for B5500010. (BSFNLevel = 1)") + "\r\n";
    const std::string report = dir.Path("res_jdedebug_SQLs.log");
    // Both runs write the same report file, and each read follows its own run.
    for (const bool functions : {true, false}) {
        options.FunctionHierarchy = functions;
        ASSERT_EQ(Run(trace).status, RunStatus::Completed);
        const std::string text = ReadFileBytes(report);
        EXPECT_NE(text.find("From: _main_, B5500010, N5500020\r\n"), std::string::npos) << functions << text;
    }
}

TEST_F(SqlReportFile, NoStatementsGiveOnlyTheTotalLine) {
    options.FunctionHierarchy = false;
    ASSERT_EQ(Run(Stamped("10:00:00.000", "one") + "\r\n" + Stamped("10:00:03.000", "two") + "\r\n").status,
              RunStatus::Completed);
    // With no statement recorded and the functions report off, the total reads 0 sec even though
    // the stamps span 3 s.
    EXPECT_EQ(ReadFileBytes(dir.Path("res_jdedebug_SQLs.log")), "\r\n\r\nTotal processing time: 0 sec");
}

}  // namespace
