#include "optimize/LiteralScanner.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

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

LiteralScanner Make(const std::vector<Tagged>& literals, BlockWidth widest = BlockWidth::Wide) {
    LiteralScanner scanner;
    for (const Tagged& literal : literals) scanner.Add(literal.text, literal.tag);
    scanner.Build({}, widest);
    return scanner;
}

std::string RandomText(std::mt19937& random, size_t length, const std::string& letters) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += letters[random() % letters.size()];
    return text;
}

// Every way of scanning must agree with a plain search for each literal.
void ExpectAllAgree(const std::vector<Tagged>& literals, const std::string& line) {
    for (const BlockWidth widest : kAllBlockWidths) {
        const LiteralScanner scanner = Make(literals, widest);
        std::string padded = line + std::string(LiteralScanner::kReadSlack, '\xff');
        const uint32_t expected = Naive(literals, line);
        EXPECT_EQ(scanner.Scan(padded.data(), line.size()), expected) << line;
        EXPECT_EQ(scanner.ScanPortable(padded.data(), line.size()), expected) << line;
        EXPECT_EQ(scanner.ScanCopy(line), expected) << line;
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
        for (const BlockWidth widest : kAllBlockWidths) {
            const LiteralScanner scanner = Make(literals, widest);
            for (int i = 0; i < 30; ++i) {
                std::string text;
                while (text.size() < 200) text += randomText(random() % 70, "abcAB *-\t") + randomText(random() % 4, alphabet);
                const size_t available = text.size() - random() % 100;
                const size_t most = 1 + random() % 12;
                std::string padded = text + std::string(LiteralScanner::kReadSlack, '\n');
                std::vector<ScannedLine> lines(most);
                lines.resize(scanner.ScanLines(padded.data(), available, lines.data(), most));
                EXPECT_EQ(Show(lines), Show(ExpectedLines(literals, text, available, most))) << text.substr(0, available);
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
