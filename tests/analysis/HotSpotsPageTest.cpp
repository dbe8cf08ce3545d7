// The hot-spot page and its CSV files, built from reports made up here.
#include "analysis/HotSpotsPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gathers every piece WriteHotSpotsPage hands to the callback into one string. The trace's file
// name holds markup and both quote kinds, so the title and header are tested for escaping too.
// Returning true from each callback lets writing go on, and the writer must report success.
std::string Page(const HotSpotReport& report) {
    std::string page;
    const HotSpotTrace trace{"C:\\traces\\<b>jde\"debug'.log", 1234, 56, "Sifteron 9.9"};
    EXPECT_TRUE(WriteHotSpotsPage(report, trace, [&page](std::string_view piece) {
        page.append(piece);
        return true;
    }));
    return page;
}

// Templated on the writer so that one collector serves both WriteHotSpotFunctionsCsv and
// WriteHotSpotStatementsCsv.
template <class Write>
std::string Csv(const HotSpotReport& report, Write write) {
    std::string csv;
    EXPECT_TRUE(write(report, [&csv](std::string_view piece) {
        csv.append(piece);
        return true;
    }));
    return csv;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Each search restarts one character past the last match, so overlapping matches count: "aaa"
    // holds "aa" twice.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// A report whose every name holds markup or quotes, as a hostile trace's would.
struct HostileReport {
    HostileReport() {
        report.overview = {true, 36000000, 36010000, 10000, 3, 3, 2, 2, 1, 4000, 1500, 2, false};
        report.functions = {{kScript, 2, 2, 6000, 3000, 6000, 1000, 5000, 500, 1},
                            {kQuotes, 1, 1, 1000, 1000, 1000, 1000, 1000, 1000, 2}};
        report.statements = {{kStatement, 2, 2, 1500, 500, 1000, 1, 1, {kScript, ""}}};
        report.slowestCalls = {{5000, 36000000, kScript, "", 0, 0}, {1000, 36001000, kQuotes, kScript, 2, 120}};
        report.waits = {{3000, 36002000, 4, 5, 400}};
        // Path 0 is the root, with no parent and no name; path 1 hangs from it and path 2 from
        // path 1, so the kQuotes path sits below the kScript path.
        report.paths = {{HotSpotPath::kNoParent, {}, 0, 4000, 0}, {0, kScript, 2, 4000, 3000}, {1, kQuotes, 1, 1000, 1000}};
    }
    static constexpr std::string_view kScript = "<script>alert(1)</script>";
    static constexpr std::string_view kQuotes = "X\"'><img src=x onerror=alert(2)>";
    static constexpr std::string_view kStatement = "SELECT FROM \"<b>T1</b>\" WHERE A = '&'";
    HotSpotReport report;
};

TEST(HotSpotsPage, TraceTextIsEscapedEverywhere) {
    const std::string page = Page(HostileReport().report);
    // Only the page's own script element may appear; any trace text must show up as &lt;script
    // instead.
    EXPECT_EQ(Count(page, "<script"), 1u);  // the page's own
    EXPECT_EQ(Count(page, "</script>"), 1u);
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "<b>"), 0u);
    EXPECT_EQ(Count(page, "onerror=alert(2)>"), 0u);
    EXPECT_GE(Count(page, "&lt;script&gt;alert(1)&lt;/script&gt;"), 5u);  // tables, tree, its labels
    EXPECT_GE(Count(page, "X&quot;&#39;&gt;&lt;img src=x onerror=alert(2)&gt;"), 3u);
    EXPECT_GE(Count(page, "SELECT FROM &quot;&lt;b&gt;T1&lt;/b&gt;&quot; WHERE A = &#39;&amp;&#39;"), 1u);
    // Backslashes pass through as they stand; only markup and quote characters are escaped.
    EXPECT_GE(Count(page, "C:\\traces\\&lt;b&gt;jde&quot;debug&#39;.log"), 3u);  // title, header, overview
}

TEST(HotSpotsPage, LoadsNothingFromElsewhere) {
    const std::string page = Page(HostileReport().report);
    for (const char* reference : {"src=\"", "href=\"http", "href=\"//", "url(", "@import", "<link", "<iframe"})
        EXPECT_EQ(Count(page, reference), 0u) << reference;
    // The page declares Windows-1252, which matches HtmlText leaving bytes of 0x80 and above
    // unchanged.
    EXPECT_NE(page.find("<meta charset=\"windows-1252\">"), std::string::npos);
    for (const char* id : {"functions-table", "slowest-table", "statements-table", "waits-table", "tree-svg"})
        EXPECT_NE(page.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
}

TEST(HotSpotsPage, LongTablesShowTheirFirstRows) {
    std::vector<std::string> names;
    // The numbers start at 100000, so every name has the same width and the ">name<" searches
    // match whole table cells.
    for (size_t i = 0; i < kPageTableRows + 5; ++i) names.push_back(std::string("F").append(std::to_string(100000 + i)));
    HotSpotReport report;
    report.paths = {{HotSpotPath::kNoParent, {}, 0, 0, 0}};
    for (size_t i = 0; i < names.size(); ++i)
        report.functions.push_back({names[i], 1, 1, 10, 10, 10, 10, 10, 0, 1});
    const std::string page = Page(report);
    EXPECT_NE(page.find(">" + names[kPageTableRows - 1] + "<"), std::string::npos);
    EXPECT_EQ(page.find(">" + names[kPageTableRows] + "<"), std::string::npos);
    // With kPageTableRows + 5 functions, this sentence shows that kPageTableRows is 1,000 and that
    // counts are written with thousands separators.
    EXPECT_NE(page.find("The 1,000 functions with the most self time of 1,005 are shown here"), std::string::npos);
    // The CSV is not cut short: all 1,005 rows plus the header, each ending in CRLF, give 1,006.
    EXPECT_EQ(Count(Csv(report, WriteHotSpotFunctionsCsv), "\r\n"), names.size() + 1);
}

TEST(HotSpotsPage, HtmlText) {
    const struct {
        std::string text, html;
    } cases[] = {
        {"plain N0000550", "plain N0000550"},
        {"<a href='x'>&amp;\"</a>", "&lt;a href=&#39;x&#39;&gt;&amp;amp;&quot;&lt;/a&gt;"},
        {"tab\there", "tab here"},
        {std::string("nul\0x\x1b\x7f", 7), "nul&#xFFFD;x&#xFFFD;&#xFFFD;"},
        {"caf\xe9 \x80", "caf\xe9 \x80"},  // Windows-1252 as it stands
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
}

// A field is quoted when it holds a comma, a quote, a line break, or a leading or trailing space,
// and inner quotes are doubled. A leading =, +, - or @ gets an apostrophe, which goes inside the
// quotes when the field is quoted as well.
TEST(HotSpotsPage, CsvFields) {
    const struct {
        std::string text, field;
    } cases[] = {
        {"N0000550", "N0000550"},
        {"", ""},
        {"SELECT FROM T1 WHERE (A,B)", "\"SELECT FROM T1 WHERE (A,B)\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {" padded ", "\" padded \""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-cmd", "'-cmd"},
        {"@SUM(A1)", "'@SUM(A1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

TEST(HotSpotsPage, CsvFilesHoldEveryRowInMilliseconds) {
    const HostileReport hostile;
    // The markup in kScript stays unquoted, since CSV needs no HTML escaping. average_ms is total
    // over returned calls with three decimals: 6000 / 2 gives 3000.000.
    EXPECT_EQ(Csv(hostile.report, WriteHotSpotFunctionsCsv),
              "function,calls,returned_calls,self_ms,total_ms,average_ms,min_ms,max_ms,deepest_level,statement_ms\r\n"
              "<script>alert(1)</script>,2,2,3000,6000,3000.000,1000,5000,1,500\r\n"
              "\"X\"\"'><img src=x onerror=alert(2)>\",1,1,1000,1000,1000.000,1000,1000,2,1000\r\n");
    // 1500 ms over 2 executions gives 750.000. The empty caller is written as _main_, and callers
    // are joined with "; ".
    EXPECT_EQ(Csv(hostile.report, WriteHotSpotStatementsCsv),
              "statement,executions,total_ms,average_ms,min_ms,max_ms,fetched,not_found,calling_functions\r\n"
              "\"SELECT FROM \"\"<b>T1</b>\"\" WHERE A = '&'\",2,1500,750.000,500,1000,1,1,"
              "<script>alert(1)</script>; _main_\r\n");
}

TEST(HotSpotsPage, LeadersAreTheFirstRows) {
    // Only one leader is kept in each list, yet the totals stay at the whole report's 4000 and
    // 1500.
    const HotSpotLeaders leaders = LeadersOf(HostileReport().report, 1);
    EXPECT_EQ(leaders.functionsMs, 4000);
    EXPECT_EQ(leaders.statementsMs, 1500);
    ASSERT_EQ(leaders.functions.size(), 1u);
    EXPECT_EQ(leaders.functions[0].name, HostileReport::kScript);
    EXPECT_EQ(leaders.functions[0].ms, 3000);
    EXPECT_EQ(leaders.functions[0].count, 2);
    ASSERT_EQ(leaders.statements.size(), 1u);
    EXPECT_EQ(leaders.statements[0].ms, 1500);
}

}  // namespace
