// The pattern loader on arbitrary file bytes: the list read from a file is the
// list of its lines (CR, LF or CR LF end one, a zero byte ends the list), and
// the scanner the pass looks for them with finds exactly the non-empty
// patterns a line contains, with block instructions and without, by the way
// it chooses and by its automaton.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "optimize/LiteralScanner.h"
#include "optimize/Patterns.h"

namespace {

const ScratchFile patternFile("irrelevant.txt");
const ScratchFile missingFile("missing.txt");

// The file's text with every line end made one LF, cut at the first zero byte.
std::string WithLfEnds(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

void CheckParsedList(const PatternList& list, std::string_view text) {
    std::string joined;
    for (const std::string& pattern : list) {
        Require(pattern.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a pattern holds no line end and no zero byte", pattern);
        joined.append(pattern).push_back('\n');
    }
    std::string expected = WithLfEnds(text);
    if (!expected.empty() && expected.back() != '\n') expected.push_back('\n');
    Require(joined == expected, "the patterns are the lines of the file, blanks and all");
}

// Each pattern carries its own tag bit (they repeat after 32), so a scan
// tells which patterns it found.
uint32_t PatternsIn(const PatternList& list, std::string_view text) {
    uint32_t tags = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].empty() && text.find(list[i]) != std::string_view::npos) tags |= 1u << (i % 32);
    }
    return tags;
}

void CheckScans(const PatternList& list, const std::string& line, std::string_view sample,
                LiteralScanner::Search search) {
    LiteralScanner scanner;
    for (size_t i = 0; i < list.size(); ++i) scanner.Add(list[i], 1u << (i % 32));
    scanner.Build(sample, BlockWidth::Wide, search);
    const std::string shown = (search == LiteralScanner::Search::Automaton ? "automaton: " : "") + line;

    const uint32_t expected = PatternsIn(list, line);
    std::string padded = line;
    padded.append(LiteralScanner::kReadSlack, '\xff');
    Require(scanner.Scan(padded.data(), line.size()) == expected, "a scan finds the patterns the line contains", shown);
    Require(scanner.ScanPortable(padded.data(), line.size()) == expected, "so does the portable scan", shown);
    Require(scanner.ScanCopy(line) == expected, "so does a scan of a copy", shown);

    // Cutting the line while it is scanned: when the line ends before the
    // bytes do and is no more than its run of line ends, the cut finds that
    // end and what a plain search finds before it.
    TabPositions expectedTabs;
    const size_t end = ChooseLineEndFinder()(padded.data(), 0, line.size(), expectedTabs);
    size_t next = end;
    while (next < line.size() && (line[next] == '\r' || line[next] == '\n')) ++next;
    LiteralScanner::ScannedLine cut;
    const bool whole = !line.empty() && end > 0 && next < line.size();
    Require(scanner.ScanLines(padded.data(), line.size(), &cut, 1) == (whole ? 1u : 0u),
            "a line is cut when it ends before the bytes do", shown);
    if (whole) {
        Require(cut.start == 0 && cut.end == end && cut.next == next, "where the line-end search ends it", shown);
        Require(cut.tags == PatternsIn(list, std::string_view(line).substr(0, end)), "with the patterns before its end",
                shown);
        Require(cut.firstTab == expectedTabs.first && cut.secondTab == expectedTabs.second, "and its TABs", shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string text = provider.ConsumeRandomLengthString(4096);
    // A line that often holds a piece of the list, so that patterns are found.
    std::string line = provider.ConsumeRandomLengthString(64);
    line += SliceOf(provider, text, 40);
    line += provider.ConsumeRemainingBytesAsString();

    patternFile.Write(text);
    std::string loadedFrom;
    const std::optional<PatternList> list = LoadPatternList({missingFile.Path(), patternFile.Path()}, &loadedFrom);
    Require(list.has_value() && loadedFrom == patternFile.Path(), "the first file that exists is read");
    Require(*list == ParsePatternList(text), "the file reads as its text parses");
    CheckParsedList(*list, text);
    Require(!LoadPatternList({missingFile.Path()}).has_value(), "no file, no list");

    // The sample the scanner studies is either the list itself, where every
    // fingerprint is common, or the line.
    const std::string_view sample = line.size() % 2 == 0 ? std::string_view(text) : std::string_view(line);
    CheckScans(*list, line, sample, LiteralScanner::Search::Chosen);
    CheckScans(*list, line, sample, LiteralScanner::Search::Automaton);
    return 0;
}
