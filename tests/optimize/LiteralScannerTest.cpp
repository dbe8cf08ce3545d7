#include "optimize/LiteralScanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

using Blocks = LiteralScanner::Blocks;
constexpr Blocks kAllBlocks[] = {Blocks::None, Blocks::Narrow, Blocks::Wide};

LiteralScanner Make(const std::vector<Tagged>& literals, Blocks widest = Blocks::Wide) {
    LiteralScanner scanner;
    for (const Tagged& literal : literals) scanner.Add(literal.text, literal.tag);
    scanner.Build({}, widest);
    return scanner;
}

// Every way of scanning must agree with a plain search for each literal.
void ExpectAllAgree(const std::vector<Tagged>& literals, const std::string& line) {
    for (const Blocks widest : kAllBlocks) {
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
    auto randomText = [&](size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<Tagged> literals;
        const int count = 1 + static_cast<int>(random() % 20);
        for (int i = 0; i < count; ++i) literals.push_back({randomText(1 + random() % 5), 1u << (i % 30)});
        for (int i = 0; i < 40; ++i) ExpectAllAgree(literals, randomText(random() % 70));
    }
}

// A line scan finds the line's end and TABs as the line-end search does and
// the literals in the line as a plain search does, whatever follows the end:
// random text with line ends, TABs and control bytes, the search started at
// 0 or 1 and the bytes available cut anywhere. Literals holding a byte that
// ends a line (never found in a line) take the scan's other way.
TEST(LiteralScanner, LineScanAgreesWithLineEndSearchAndPlainSearch) {
    std::mt19937 random(11);
    const std::string alphabet = std::string("abcAB *-\t\t\r\n\x01") + '\0';
    auto randomText = [&](size_t length, const std::string& letters) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += letters[random() % letters.size()];
        return text;
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<Tagged> literals;
        const int count = 1 + static_cast<int>(random() % 12);
        const std::string letters = round % 4 == 3 ? alphabet : "abcAB *-\t";
        for (int i = 0; i < count; ++i) literals.push_back({randomText(1 + random() % 6, letters), 1u << (i % 30)});
        for (const Blocks widest : kAllBlocks) {
            const LiteralScanner scanner = Make(literals, widest);
            for (int i = 0; i < 30; ++i) {
                const size_t gap = random() % 3 == 0 ? 0 : 1 + random() % 80;  // text between line ends
                std::string text = randomText(gap, "abcAB *-\t") + randomText(random() % 90, alphabet);
                const size_t available = text.size() - random() % (text.size() / 4 + 1);
                const size_t from = random() % 2;
                if (available < from) continue;
                TabPositions expectedTabs;
                std::string padded = text + std::string(LiteralScanner::kReadSlack, '\n');
                const size_t expectedEnd = FindLineEnd(padded.data(), from, available, expectedTabs);
                const uint32_t expectedTags = Naive(literals, text.substr(0, expectedEnd));

                TabPositions tabs;
                uint32_t tags = 0xDEAD;
                const size_t end = scanner.ScanLine(padded.data(), from, available, tabs, tags);
                EXPECT_EQ(end, expectedEnd) << text;
                EXPECT_EQ(tags, expectedTags) << text.substr(0, expectedEnd);
                EXPECT_EQ(tabs.first, expectedTabs.first) << text;
                EXPECT_EQ(tabs.second, expectedTabs.second) << text;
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
