// Finds which of a set of literal texts occur in a line, in one pass over its
// bytes: the markers of calls, returns, statements and dumps and every
// irrelevant-line pattern are looked for together instead of one search each.
//
// Each literal carries tag bits; a scan answers the OR of the tags of the
// literals that occur. Matching is exact and case-sensitive.
//
// Candidates are found by a fingerprint of each literal (the three bytes in a
// row that are least common in a sample of the text, or fewer for shorter
// literals), in 16-byte blocks with SSSE3 or 32-byte blocks with AVX2 where
// the processor has them, byte by byte otherwise; a candidate is compared
// whole with the literals whose fingerprint its bytes are.
//
// A candidate's cost grows with the literals that share its fingerprint and
// their length, and a text may be made of candidates: a list whose candidates
// could cost more than a few dozen steps (a literal of hundreds of bytes, or
// a long list with a one-byte literal, whose fingerprints are then all one
// byte) is looked for with a LiteralAutomaton instead, which takes at most two
// steps a byte whatever the list and the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "optimize/LineEnds.h"
#include "optimize/LiteralAutomaton.h"

class RunCounts;

class LiteralScanner {
public:
    // Bytes after the end of a scanned text that must be readable (their
    // values do not matter): a block at the last byte reads 31 more, and
    // the fingerprint's further places two more again.
    static constexpr size_t kReadSlack = 40;


    // How the literals are looked for: `Chosen` takes the fingerprints
    // unless their candidates could cost too much; the tests ask for the
    // automaton whatever the list.
    enum class Search { Chosen, Automaton };

    // An empty literal never matches and is not added. Build before
    // scanning; a sample of the text to come (the first part of a trace)
    // lets it look for what is rare there.
    void Add(std::string_view literal, uint32_t tags);
    // `widest`: the widest blocks the scans may use, where the processor has
    // them (the tests choose each in turn).
    void Build(std::string_view sample = {}, BlockWidth widest = BlockWidth::Wide, Search search = Search::Chosen);

    // Whether Build chose the automaton.
    bool UsesAutomaton() const { return usesAutomaton_; }

    // The OR of the tags of the literals that occur in [text, text + size).
    // The kReadSlack bytes after the text must be readable.
    uint32_t Scan(const char* text, size_t size) const;

    // The same without block instructions, for processors without them and
    // for the tests that compare both.
    uint32_t ScanPortable(const char* text, size_t size) const;

    // The same for a text without readable bytes after it.
    uint32_t ScanCopy(std::string_view text) const;

    // A line cut by ScanLines; places count from the text scanned.
    struct ScannedLine {
        size_t start = 0;
        size_t end = 0;    // the line's text is [start, end)
        size_t next = 0;   // after its run of CR and LF bytes: the next line's start
        int64_t firstTab = -1;  // the first two TABs of the text, from its start
        int64_t secondTab = -1;
        uint32_t tags = 0;  // what Scan answers for the text
    };

    // Cuts [text, text + available) into lines and finds what occurs in
    // each, in one pass over their bytes: a line runs from a byte that is
    // text (not one that ends a line) to the first byte that ends it, and
    // the run of CR and LF bytes after it belongs to it. Stops at `count`
    // lines, at a line that starts with a byte that ends a line (NUL or
    // another control byte, which the caller handles), and before a line
    // that reaches `available` with its text or its run of line ends (more
    // bytes may continue it). The kReadSlack bytes after `available` must be
    // readable. Returns the number of lines.
    size_t ScanLines(const char* text, size_t available, ScannedLine* lines, size_t count) const {
        return (this->*scanLines_)(text, available, lines, count);
    }

private:
    static constexpr int kBuckets = 8;
    static constexpr int kMaxFingerprint = 3;
    // The most a candidate place may cost the fingerprint scan (its steps,
    // WorstCandidateCost): beyond it the automaton is used.
    static constexpr size_t kMostCandidateCost = 32;

    struct Literal {
        std::string text;
        uint32_t tags = 0;
        size_t offset = 0;   // where its fingerprint starts within it
        std::string padded;  // the text and NULs up to a multiple of 8 bytes
        std::string mask;    // 0xFF for each byte of the text, 0 for the padding
        unsigned wantedAfter = 0;  // the buckets still wanted once it alone is found
    };
    static bool SameAsLiteral(const char* at, const Literal& literal);

    bool SameFingerprint(const Literal& a, const Literal& b) const;
    size_t WorstCandidateCost() const;
    void BuildAutomaton(std::string_view sample);
    uint32_t ScanAutomaton(const char* text, size_t size) const;
    void AssignBuckets(const RunCounts& counts);
    void IndexFingerprints();
    uint32_t FingerprintKey(const char* at) const;
    void Verify(const char* text, size_t size, size_t position, uint32_t& tags, unsigned& wanted) const;
    void VerifyBlock(const char* text, size_t size, size_t block, uint32_t positions, uint32_t& tags,
                     unsigned& wanted) const;
    // The buckets with a literal that would add a tag not in `tags`.
    unsigned BucketsWithNews(uint32_t tags) const;
    using ScanFunction = uint32_t (LiteralScanner::*)(const char* text, size_t size) const;
    using LinesScanFunction = size_t (LiteralScanner::*)(const char* text, size_t available, ScannedLine* lines,
                                                         size_t count) const;
    ScanFunction ChooseScan(BlockWidth widest) const;
    LinesScanFunction ChooseLinesScan(BlockWidth widest) const;
    ScanFunction ChooseBlockScan(BlockWidth widest) const;
    LinesScanFunction ChooseBlockLinesScan(BlockWidth widest) const;
    size_t CutThenScanLines(const char* text, size_t available, ScannedLine* lines, size_t count) const;
    template <int N>
    size_t ScanLinesWideBlocksOf(const char* text, size_t available, ScannedLine* lines, size_t count) const;
    template <int N>
    uint32_t ScanBlocksOf(const char* text, size_t size) const;
    template <int N>
    uint32_t ScanWideBlocksOf(const char* text, size_t size) const;

    std::vector<Literal> literals_;  // those with one fingerprint next to each other
    // The literals with one fingerprint, found by its bytes: a candidate
    // place is compared with them alone, and most places that only look
    // like a fingerprint to the block filter are dropped by one lookup.
    struct Fingerprint {
        uint32_t key = 0;    // FingerprintKey of its bytes
        uint32_t first = 0;  // its literals: literals_[first, first + count)
        uint32_t count = 0;  // 0 for an empty slot
    };
    std::vector<Fingerprint> fingerprints_;  // open addressing, a power of two slots
    int fingerprintShift_ = 32;              // 32 minus the bits of a slot number
    uint32_t keyMask_ = 0;                   // keeps the first fingerprint_ bytes of four
    std::array<uint32_t, kBuckets> bucketTags_{};  // the tags of each bucket's literals
    unsigned usedBuckets_ = 0;                     // the buckets that hold a literal
    // lo_[k][n]: the buckets with a literal whose byte k has low nibble n; hi_ likewise.
    alignas(16) uint8_t lo_[kMaxFingerprint][16] = {};
    alignas(16) uint8_t hi_[kMaxFingerprint][16] = {};
    size_t fingerprint_ = 0;  // bytes compared in the first step: 1 to 3
    size_t shortest_ = 0;
    ScanFunction scan_ = &LiteralScanner::ScanPortable;  // finds nothing until Build
    LinesScanFunction scanLines_ = &LiteralScanner::CutThenScanLines;
    LineEndFinder findLineEnd_ = ChooseLineEndFinder();  // for CutThenScanLines
    mutable std::string copy_;
    LiteralAutomaton automaton_;  // when the fingerprints could cost too much
    bool usesAutomaton_ = false;
};
