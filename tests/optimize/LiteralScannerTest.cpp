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

LiteralScanner Make(const std::vector<Tagged>& literals) {
    LiteralScanner scanner;
    for (const Tagged& literal : literals) scanner.Add(literal.text, literal.tag);
    scanner.Build();
    return scanner;
}

// Every way of scanning must agree with a plain search for each literal.
void ExpectAllAgree(const LiteralScanner& scanner, const std::vector<Tagged>& literals, const std::string& line) {
    std::string padded = line + std::string(LiteralScanner::kReadSlack, '\xff');
    const uint32_t expected = Naive(literals, line);
    EXPECT_EQ(scanner.Scan(padded.data(), line.size()), expected) << line;
    EXPECT_EQ(scanner.ScanPortable(padded.data(), line.size()), expected) << line;
    EXPECT_EQ(scanner.ScanCopy(line), expected) << line;
}

TEST(LiteralScanner, FindsMarkersAndPatternsAnywhere) {
    const std::vector<Tagged> literals{
        {"Calling Business function", 1}, {"Return value is", 2}, {"SELECT ", 4}, {"Entering JDB_", 8},
        {"Exiting JDB_", 8}, {std::string(82, '*'), 16}, {"ab", 32}, {"", 64},
        {"*** Start dumping data structure for business function", 128}};
    const LiteralScanner scanner = Make(literals);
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
    for (const std::string& line : lines) ExpectAllAgree(scanner, literals, line);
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
        const LiteralScanner scanner = Make(literals);
        for (int i = 0; i < 40; ++i) ExpectAllAgree(scanner, literals, randomText(random() % 70));
    }
}

TEST(LiteralScanner, NothingAddedFindsNothing) {
    LiteralScanner scanner;
    scanner.Add("", 1);
    scanner.Build();
    EXPECT_EQ(scanner.ScanCopy("anything"), 0u);
}

}  // namespace
