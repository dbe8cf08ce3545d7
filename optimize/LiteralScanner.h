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
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "optimize/LineEnds.h"

class RunCounts;

class LiteralScanner {
public:
    // Bytes after the end of a scanned text that must be readable (their
    // values do not matter).
    static constexpr size_t kReadSlack = 40;

    // The widest blocks the scans may use, where the processor has them:
    // 32 bytes (AVX2), 16 bytes (SSSE3) or none, byte by byte. The tests
    // choose each in turn.
    enum class Blocks { None, Narrow, Wide };

    // An empty literal never matches and is not added. Build before
    // scanning; a sample of the text to come (the first part of a trace)
    // lets it look for what is rare there.
    void Add(std::string_view literal, uint32_t tags);
    void Build(std::string_view sample = {}, Blocks widest = Blocks::Wide);

    // The OR of the tags of the literals that occur in [text, text + size).
    // The kReadSlack bytes after the text must be readable.
    uint32_t Scan(const char* text, size_t size) const;

    // The same without block instructions, for processors without them and
    // for the tests that compare both.
    uint32_t ScanPortable(const char* text, size_t size) const;

    // The same for a text without readable bytes after it.
    uint32_t ScanCopy(std::string_view text) const;

    // Finds the end of the line that starts at `text` and what occurs in it,
    // in one pass over its bytes: returns the line's end (the first byte from
    // `from` on that ends a line, or `available` when none does before it),
    // sets `tags` to what Scan answers for text[0, end) and notes the line's
    // TABs in `tabs`. The kReadSlack bytes after `available` must be readable.
    size_t ScanLine(const char* text, size_t from, size_t available, TabPositions& tabs, uint32_t& tags) const {
        return (this->*scanLine_)(text, from, available, tabs, tags);
    }

private:
    static constexpr int kBuckets = 8;
    static constexpr int kMaxFingerprint = 3;

    struct Literal {
        std::string text;
        uint32_t tags = 0;
        size_t offset = 0;   // where its fingerprint starts within it
        std::string padded;  // the text and NULs up to a multiple of 8 bytes
        std::string mask;    // 0xFF for each byte of the text, 0 for the padding
    };
    static bool SameAsLiteral(const char* at, const Literal& literal);

    void AssignBuckets(const RunCounts& counts);
    void IndexFingerprints();
    uint32_t FingerprintKey(const char* at) const;
    void Verify(const char* text, size_t size, size_t position, uint32_t& tags, unsigned& wanted) const;
    void VerifyBlock(const char* text, size_t size, size_t block, uint32_t positions, uint32_t& tags,
                     unsigned& wanted) const;
    // The buckets with a literal that would add a tag not in `tags`.
    unsigned BucketsWithNews(uint32_t tags) const;
    using ScanFunction = uint32_t (LiteralScanner::*)(const char* text, size_t size) const;
    using LineScanFunction = size_t (LiteralScanner::*)(const char* text, size_t from, size_t available,
                                                        TabPositions& tabs, uint32_t& tags) const;
    ScanFunction ChooseScan(Blocks widest) const;
    LineScanFunction ChooseLineScan(Blocks widest) const;
    size_t FindEndThenScan(const char* text, size_t from, size_t available, TabPositions& tabs,
                           uint32_t& tags) const;
    template <int N>
    size_t ScanLineBlocksOf(const char* text, size_t from, size_t available, TabPositions& tabs,
                            uint32_t& tags) const;
    template <int N>
    size_t ScanLineWideBlocksOf(const char* text, size_t from, size_t available, TabPositions& tabs,
                                uint32_t& tags) const;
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
    LineScanFunction scanLine_ = &LiteralScanner::FindEndThenScan;
    mutable std::string copy_;
};
