#include "optimize/LineCutter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "optimize/TraceGrammar.h"
#include "tests/TestSupport.h"

namespace {

struct Cut {
    std::string text;
    int64_t offset;
    int64_t number;

    bool operator==(const Cut&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cut& c) {
    return out << "{\"" << c.text << "\", " << c.offset << ", " << c.number << "}";
}

// Literals for the cutter's scanner: some in the cases' lines, some long
// enough to run across a window's end.
LiteralScanner TestScanner(BlockWidth widest, LiteralScanner::Search search) {
    LiteralScanner scanner;
    scanner.Add("b", 1);
    scanner.Add("xxxxxxxxxxxxxxxxxxxxy", 2);
    scanner.Add(" cd", 4);
    scanner.Add("hidden", 8);
    scanner.Build({}, widest, search);
    return scanner;
}

// The ways a line can be cut: with each width of block, without a scanner
// (the line-end search alone) and with one, by fingerprints or by the
// automaton (lines cut in batches as they are scanned; the lines a batch
// cannot take are cut alone).
struct CutterSetup {
    BlockWidth widest;
    std::optional<LiteralScanner> scanner;
};

const std::vector<CutterSetup>& AllSetups() {
    static const std::vector<CutterSetup> setups = [] {
        std::vector<CutterSetup> all;
        for (const BlockWidth widest : kAllBlockWidths) {
            all.push_back({widest, std::nullopt});
            all.push_back({widest, TestScanner(widest, LiteralScanner::Search::Chosen)});
            all.push_back({widest, TestScanner(widest, LiteralScanner::Search::Automaton)});
        }
        return all;
    }();
    return setups;
}

std::string Describe(const CutterSetup& setup) {
    std::string scanner;
    if (setup.scanner) scanner = setup.scanner->UsesAutomaton() ? ", automaton" : ", scanner";
    return "widest " + std::to_string(static_cast<int>(setup.widest)) + scanner;
}

// With a scanner each line must also carry what a scan of its text finds.
std::vector<Cut> CutAll(const std::string& input, size_t window, size_t chunk, const CutterSetup& setup) {
    const LiteralScanner* scanner = setup.scanner ? &*setup.scanner : nullptr;
    MemoryInput source(input, chunk);
    LineCutter cutter(source, window, setup.widest);
    std::vector<Cut> lines;
    if (!cutter.Start()) return lines;
    cutter.SetScanner(scanner);
    LineCutter::Line line;
    while (cutter.Next(line)) {
        lines.push_back({std::string(line.view()), line.offset, line.number});
        EXPECT_EQ(line.tags, scanner ? scanner->ScanCopy(line.view()) : 0u) << line.view();
    }
    EXPECT_EQ(cutter.BytesRead(), static_cast<int64_t>(input.size()));
    return lines;
}

// Every case is cut with several windows and read sizes, with and without a
// scanner: the lines must not depend on where the reads end.
void ExpectLines(const std::string& input, const std::vector<Cut>& expected) {
    for (const CutterSetup& setup : AllSetups()) {
        for (size_t window : {16, 17, 64, 30000}) {
            for (size_t chunk : {1, 3, 7, 1 << 20}) {
                EXPECT_EQ(CutAll(input, window, chunk, setup), expected)
                    << Describe(setup) << ", window " << window << ", chunk " << chunk << ", input \"" << input << "\"";
            }
        }
    }
}

TEST(LineCutter, LineEndsOfAnyKindAndLength) {
    ExpectLines("a\r\nb\nc\rd", {{"a", 0, 0}, {"b", 3, 1}, {"c", 5, 2}, {"d", 7, 3}});
    // blank lines belong to the line end before them
    ExpectLines("a\r\n\r\n\n\rb\r\n", {{"a", 0, 0}, {"b", 7, 1}});
    // no final line end
    ExpectLines("only line", {{"only line", 0, 0}});
}

TEST(LineCutter, OnlyLineEndsMakeOneEmptyLine) {
    ExpectLines(std::string(100, '\n') + std::string(50, '\r'), {{"", 0, 0}});
    ExpectLines("\r\nx", {{"", 0, 0}, {"x", 2, 1}});
}

TEST(LineCutter, ControlBytes) {
    // a NUL ends a line; the rest starts a line of its own with a blank
    ExpectLines(std::string("ab\0cd\r\n", 7), {{"ab", 0, 0}, {" cd", 2, 1}});
    // a control byte 1-8, 11 or 12 at the start: cut and counted, text empty
    ExpectLines("\x01hidden\r\nshown", {{"", 0, 0}, {"shown", 9, 1}});
    ExpectLines("ab\x0b" "cd\nx", {{"ab", 0, 0}, {"", 2, 1}, {"x", 6, 2}});
    // TAB and bytes from 14 up are text
    ExpectLines("a\tb\x0e\xff\n", {{"a\tb\x0e\xff", 0, 0}});
}

TEST(LineCutter, LinesLongerThanTheWindowStayWhole) {
    const std::string longLine(5000, 'x');  // "...xxy" only found whole
    ExpectLines(longLine + "\r\n" + longLine + "y\r\nz",
                {{longLine, 0, 0}, {longLine + "y", 5002, 1}, {"z", 10005, 2}});
}

TEST(LineCutter, LineEndRunAcrossTheWindowBoundary) {
    // a line that fills the first read exactly, then its CR LF in the next one
    const std::string first(15, 'a');
    ExpectLines(first + "\r\n" + "b", {{first, 0, 0}, {"b", 17, 1}});
    ExpectLines(first + std::string(40, '\n') + "b", {{first, 0, 0}, {"b", 55, 1}});
}

TEST(LineCutter, EmptyInputGivesNothing) {
    MemoryInput source("");
    LineCutter cutter(source, 64);
    EXPECT_FALSE(cutter.Start());
    EXPECT_FALSE(cutter.ReadFailed());
}

}  // namespace

namespace {

// The TABs noted while cutting are the line's own first two, wherever the
// reads end.
TEST(LineCutter, NotesTheFirstTwoTabs) {
    const std::string input = "Dec 12 10:00:00.100\t4512/3340 WRK\t- a\tb\r\nno tabs\r\n" + std::string(40, 'x') +
                              "\tone\r\n\x01\tskipped\r\n";
    const std::vector<std::pair<int64_t, int64_t>> expected{{19, 33}, {-1, -1}, {40, -1}, {-1, -1}};
    for (size_t window : {16, 64, 30000}) {
        for (size_t chunk : {1, 5, 1 << 20}) {
            for (const CutterSetup& setup : AllSetups()) {
                MemoryInput source(input, chunk);
                LineCutter cutter(source, window, setup.widest);
                ASSERT_TRUE(cutter.Start());
                cutter.SetScanner(setup.scanner ? &*setup.scanner : nullptr);
                LineCutter::Line line;
                std::vector<std::pair<int64_t, int64_t>> tabs;
                while (cutter.Next(line)) tabs.emplace_back(line.firstTab, line.secondTab);
                EXPECT_EQ(tabs, expected) << Describe(setup) << ", window " << window << ", chunk " << chunk;
            }
        }
    }
}

}  // namespace

namespace {

// A line may be longer than 4 GiB: its TABs keep their places, and the
// separators their meaning, beyond 32 bits.
TEST(LineCutter, TabPositionsBeyondFourGiB) {
    if (sizeof(size_t) < 8) GTEST_SKIP() << "a 32-bit build holds no line of 4 GiB";
    const uint64_t far = (uint64_t{1} << 32) + 20;
    TabPositions tabs;
    tabs.Note(far);
    // A block whose bits 0 and 2 are TABs.
    tabs.NoteBlock(0b101, 0, static_cast<size_t>(far + 1), static_cast<size_t>(far + 100));
    EXPECT_EQ(tabs.first, static_cast<int64_t>(far));
    EXPECT_EQ(tabs.second, static_cast<int64_t>(far + 1));

    const std::string line = "Dec 12 10:00:00.100 - 4512/3340 MAIN_THREAD";
    const Separators seps = SeparatorsFromTabs(line, static_cast<int64_t>(far), static_cast<int64_t>(far + 1));
    EXPECT_EQ(seps.firstSep, 20);
    EXPECT_EQ(seps.secondSep, static_cast<int64_t>(far));
}

}  // namespace
