#include "optimize/LiteralScanner.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalyzerClasses.h"
#include "optimize/Patterns.h"
#include "optimize/TraceGrammar.h"
#include "tests/TestSupport.h"

namespace {

struct Tagged {
    std::string text;
    uint32_t tag;
};

uint32_t Naive(const std::vector<Tagged>& literals, const std::string& line) {
    uint32_t tags = 0;
    for (const Tagged& literal : literals) {
        if (!literal.text.empty() && line.find(literal.text) != std::string::npos) tags |= literal.tag;
    }
    return tags;
}

using Search = LiteralScanner::Search;

// The scanner as the list chooses it, and the automaton whatever the list.
constexpr Search kAllSearches[] = {Search::Chosen, Search::Automaton};

LiteralScanner Make(const std::vector<Tagged>& literals, BlockWidth widest = BlockWidth::Wide,
                    Search search = Search::Chosen, std::string_view sample = {}) {
    LiteralScanner scanner;
    for (const Tagged& literal : literals) scanner.Add(literal.text, literal.tag);
    scanner.Build(sample, widest, search);
    return scanner;
}

// Each search with each width of block.
std::vector<std::pair<Search, BlockWidth>> AllScans() {
    std::vector<std::pair<Search, BlockWidth>> all;
    for (const Search search : kAllSearches) {
        for (const BlockWidth widest : kAllBlockWidths) all.emplace_back(search, widest);
    }
    return all;
}

std::string Describe(BlockWidth widest, Search search) {
    return "widest " + std::to_string(static_cast<int>(widest)) + (search == Search::Automaton ? ", automaton" : "");
}

std::string RandomText(std::mt19937& random, size_t length, const std::string& letters) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += letters[random() % letters.size()];
    return text;
}

// Every way of scanning must agree with a plain search for each literal. The
// automaton studies the line itself as its sample, where its rows go.
void ExpectAllAgree(const std::vector<Tagged>& literals, const std::string& line) {
    const uint32_t expected = Naive(literals, line);
    const std::string padded = line + std::string(LiteralScanner::kReadSlack, '\xff');
    for (const auto& [search, widest] : AllScans()) {
        const LiteralScanner scanner =
            Make(literals, widest, search, search == Search::Automaton ? line : std::string_view());
        EXPECT_EQ(scanner.Scan(padded.data(), line.size()), expected) << Describe(widest, search) << ": " << line;
        EXPECT_EQ(scanner.ScanPortable(padded.data(), line.size()), expected) << Describe(widest, search);
        EXPECT_EQ(scanner.ScanCopy(line), expected) << Describe(widest, search);
    }
}

TEST(LiteralScanner, FindsMarkersAndPatternsAnywhere) {
    const std::vector<Tagged> literals{
        {"Calling Business function", 1}, {"Return value is", 2}, {"SELECT ", 4}, {"Entering JDB_", 8},
        {"Exiting JDB_", 8}, {std::string(82, '*'), 16}, {"ab", 32}, {"", 64},
        {"*** Start dumping data structure for business function", 128}};
    const std::vector<std::string> lines{
        "",
        "a",
        "ab",
        "xab",
        "Dec 12 10:00:00.000\tm\t- Calling Business function B for U. (BSFNLevel = 1)",
        "Return value is",                    // the whole line
        "Return value i",                     // one byte short
        "SELECT * FROM T Entering JDB_Fetch", // two at once
        "entering jdb_fetch select ",         // case matters
        std::string(81, '*'),
        std::string(83, '*') + "ab",
        std::string(40, 'x') + "Exiting JDB_" + std::string(40, 'y'),
        std::string(15, 'x') + "Return value is",  // ends exactly at a block boundary
        std::string(16, 'x') + "SELECT ",
        std::string(17, 'x') + "SELECT",
        // A row of asterisks is a candidate at each of its places; the
        // dump start marker must still be found after it, or before it.
        std::string(90, '*') + " *** Start dumping data structure for business function B",
        "*** Start dumping data structure for business function B " + std::string(82, '*'),
        std::string(82, '*') + "*** Start dumping data structure for business functio",
    };
    for (const std::string& line : lines) ExpectAllAgree(literals, line);
}

TEST(LiteralScanner, ShortAndOverlappingLiteralsOnRandomText) {
    std::mt19937 random(5);
    const std::string alphabet = "abcAB \t*-";
    auto randomText = [&](size_t length) { return RandomText(random, length, alphabet); };
    for (int round = 0; round < 50; ++round) {
        std::vector<Tagged> literals;
        const int count = 1 + static_cast<int>(random() % 20);
        for (int i = 0; i < count; ++i) literals.push_back({randomText(1 + random() % 5), 1u << (i % 30)});
        for (int i = 0; i < 40; ++i) ExpectAllAgree(literals, randomText(random() % 70));
    }
}

// Lists the automaton takes: more states than it keeps rows for, with more
// children than it reads through one by one, and literals of hundreds of
// bytes in a long run of their byte.
TEST(LiteralScanner, LongListsAndLongLiteralsOnRandomText) {
    std::mt19937 random(7);
    const std::string alphabet = "abcdefghijAB *";
    std::vector<Tagged> many;
    for (int i = 0; i < 400; ++i) many.push_back({RandomText(random, 1 + random() % 12, alphabet), 1u << (i % 30)});
    const std::vector<Tagged> longOnes{{std::string(300, 'a'), 1}, {std::string(299, 'a') + "b", 2}, {"ba", 4}};
    for (int i = 0; i < 20; ++i) {
        ExpectAllAgree(many, RandomText(random, random() % 300, alphabet));
        ExpectAllAgree(longOnes, RandomText(random, random() % 20, "ab") + std::string(280 + random() % 40, 'a') +
                                     RandomText(random, random() % 20, "ab"));
    }
    // A line, and sample, that visits more states than take rows: each
    // literal but its last byte, and a random byte instead.
    std::string nearly;
    for (const Tagged& literal : many) {
        nearly += literal.text.substr(0, literal.text.size() - 1) + RandomText(random, 1, alphabet) + '|';
    }
    ExpectAllAgree(many, nearly);
}

// A list whose fingerprint candidates could cost without bound (a text may be
// made of places that look like one of them) is looked for by the automaton;
// the pass's markers and the installed list keep the fingerprints. The
// automaton finds the long literal in a line twice its length all the same.
TEST(LiteralScanner, ListsWhoseCandidatesCouldCostWithoutBoundTakeTheAutomaton) {
    std::vector<Tagged> installed{{std::string(kCallMarker), 1},    {std::string(kReturnMarker), 1},
                                  {std::string(kSqlSelectMarker), 1}, {std::string(kFetchedMarker), 1},
                                  {std::string(kNoMoreDataMarker), 1}, {std::string(kDumpFrameMarker), 1},
                                  {std::string(kDumpStartMarker), 1}};
    const std::string installedFile = ReadFileBytes(SIFTERON_INSTALLED_PATTERNS);
    for (const std::string& pattern : ParsePatternList(installedFile)) installed.push_back({pattern, 2});
    ASSERT_GT(installed.size(), 10u);

    std::vector<Tagged> tenThousandAndQ{{"Q", 2}};
    for (int i = 0; i < 10000; ++i) {
        tenThousandAndQ.push_back({"Opening table F" + std::to_string(4100 + i) + " (index 1)", 1});
    }
    const std::string longRun(200000, 'a');
    struct Case {
        const char* name;
        std::vector<Tagged> literals;
        bool automaton;
    } cases[] = {
        {"the markers and the installed list", installed, false},
        {"a literal of 200 bytes", {{std::string(200, 'x'), 1}}, false},
        {"a literal of 300 bytes", {{std::string(300, 'x'), 1}}, true},
        {"a literal of 200,000 equal bytes", {{longRun, 1}}, true},
        {"10,000 literals and one of one byte", tenThousandAndQ, true},
    };
    for (const Case& c : cases) {
        for (const std::string_view sample : {std::string_view(), std::string_view(installedFile)}) {
            const LiteralScanner scanner = Make(c.literals, BlockWidth::Wide, Search::Chosen, sample);
            EXPECT_EQ(scanner.UsesAutomaton(), c.automaton) << c.name;
        }
    }

    const LiteralScanner scanner = Make({{longRun, 1}, {"b", 2}});
    EXPECT_EQ(scanner.ScanCopy(longRun.substr(1) + "b" + longRun), 3u);
    EXPECT_EQ(scanner.ScanCopy(longRun.substr(1) + "b" + longRun.substr(1)), 2u);
}

using ScannedLine = LiteralScanner::ScannedLine;

// The lines ScanLines must cut from text[0, available), read off the rules
// byte by byte.
std::vector<ScannedLine> ExpectedLines(const std::vector<Tagged>& literals, const std::string& text,
                                       size_t available, size_t count) {
    auto endsLine = [](char c) { return static_cast<unsigned char>(c) < 14 && c != '\t'; };
    std::vector<ScannedLine> lines;
    size_t start = 0;
    while (lines.size() < count && start < available && !endsLine(text[start])) {
        ScannedLine line;
        line.start = start;
        size_t end = start;
        for (; end < available && !endsLine(text[end]); ++end) {
            if (text[end] != '\t') continue;
            int64_t& tab = line.firstTab < 0 ? line.firstTab : line.secondTab;
            if (tab < 0) tab = static_cast<int64_t>(end - start);
        }
        size_t next = end;
        while (next < available && (text[next] == '\r' || text[next] == '\n')) ++next;
        if (end == available || next == available) break;
        line.end = end;
        line.next = next;
        line.tags = Naive(literals, text.substr(start, end - start));
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string Show(const std::vector<ScannedLine>& lines) {
    std::ostringstream shown;
    for (const ScannedLine& line : lines) {
        shown << "[" << line.start << "," << line.end << "," << line.next << " tabs " << line.firstTab << ","
              << line.secondTab << " tags " << line.tags << "] ";
    }
    return shown.str();
}

// Cutting many lines at once agrees with the rules read byte by byte and
// with a plain search for the literals, whatever follows the bytes
// available: random text with line ends, TABs and control bytes, cut
// anywhere, with every kind of block. Literals holding a byte that ends a
// line (never found in a line) take the scan's other way.
TEST(LiteralScanner, ScanLinesCutsAndScansAsTheRulesSay) {
    std::mt19937 random(11);
    const std::string alphabet = std::string("abcAB *-\t\t\r\n\r\n\x01") + '\0';
    auto randomText = [&](size_t length, const std::string& letters) { return RandomText(random, length, letters); };
    for (int round = 0; round < 60; ++round) {
        std::vector<Tagged> literals;
        const int count = 1 + static_cast<int>(random() % 12);
        const std::string letters = round % 4 == 3 ? alphabet : "abcAB *-\t";
        for (int i = 0; i < count; ++i) literals.push_back({randomText(1 + random() % 6, letters), 1u << (i % 30)});
        for (const auto& [search, widest] : AllScans()) {
            const LiteralScanner scanner = Make(literals, widest, search);
            for (int i = 0; i < 30; ++i) {
                std::string text;
                while (text.size() < 200) text += randomText(random() % 70, "abcAB *-\t") + randomText(random() % 4, alphabet);
                const size_t available = text.size() - random() % 100;
                const size_t most = 1 + random() % 12;
                std::string padded = text + std::string(LiteralScanner::kReadSlack, '\n');
                std::vector<ScannedLine> lines(most);
                lines.resize(scanner.ScanLines(padded.data(), available, lines.data(), most));
                EXPECT_EQ(Show(lines), Show(ExpectedLines(literals, text, available, most)))
                    << Describe(widest, search) << ": " << text.substr(0, available);
            }
        }
    }
}

TEST(LiteralScanner, NothingAddedFindsNothing) {
    LiteralScanner scanner;
    scanner.Add("", 1);
    scanner.Build();
    EXPECT_EQ(scanner.ScanCopy("anything"), 0u);
}

}  // namespace
