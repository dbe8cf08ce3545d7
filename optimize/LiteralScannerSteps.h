// The steps every scan of LiteralScanner shares, inlined into each: the
// portable scan and the block scans of LiteralScanner_x86.cpp keep their
// tables in registers across a candidate instead of saving them around a
// call. Included by those two files only.
#pragma once

#include <bit>
#include <cstring>

#include "base/Compiler.h"
#include "optimize/LiteralScanner.h"

// The first fingerprint_ bytes at `at`, read as four (the text's slack
// covers the bytes past a fingerprint at its end).
SIFTERON_ALWAYS_INLINE uint32_t LiteralScanner::FingerprintKey(const char* at) const {
    uint32_t key;
    std::memcpy(&key, at, 4);
    return key & keyMask_;
}

inline uint32_t FingerprintSlot(uint32_t key, int shift) { return (key * 2654435761u) >> shift; }

// The end of the run of CR and LF bytes from `at` on, at most `available`.
inline size_t AfterLineEnds(const char* text, size_t at, size_t available) {
    while (at < available && (text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

// Eight bytes at a time; the last word reaches up to 7 bytes past the
// literal, into the text's readable slack, and its mask leaves them out.
SIFTERON_ALWAYS_INLINE bool LiteralScanner::SameAsLiteral(const char* at, const Literal& literal) {
    for (size_t i = 0; i < literal.padded.size(); i += 8) {
        uint64_t text, wanted, mask;
        std::memcpy(&text, at + i, 8);
        std::memcpy(&wanted, literal.padded.data() + i, 8);
        std::memcpy(&mask, literal.mask.data() + i, 8);
        if (((text ^ wanted) & mask) != 0) return false;
    }
    return true;
}

// `position` is where a fingerprint may stand; each literal with that
// fingerprint would start its own offset before it. `tags` are those found
// so far in the text: a literal that could add none of its own is not
// compared again (a row of asterisks would otherwise be compared at every one
// of its places), and `wanted` keeps only the buckets with something left to
// find. Inlined into the scans, so that the block loops keep their tables in
// registers across a candidate instead of saving them around a call.
SIFTERON_ALWAYS_INLINE void LiteralScanner::Verify(const char* text, size_t size, size_t position,
                                                                  uint32_t& tags, unsigned& wanted) const {
    const uint32_t key = FingerprintKey(text + position);
    const uint32_t slotMask = static_cast<uint32_t>(fingerprints_.size() - 1);
    uint32_t slot = FingerprintSlot(key, fingerprintShift_);
    while (fingerprints_[slot].count != 0 && fingerprints_[slot].key != key) slot = (slot + 1) & slotMask;
    const Fingerprint& print = fingerprints_[slot];
    for (uint32_t index = print.first; index < print.first + print.count; ++index) {
        const Literal& literal = literals_[index];
        if ((literal.tags & ~tags) == 0 || position < literal.offset) continue;
        const size_t start = position - literal.offset;
        if (start + literal.text.size() > size) continue;
        if (!SameAsLiteral(text + start, literal)) continue;
        // Most lines hold one literal: the buckets left after it alone are known.
        wanted = tags == 0 ? literal.wantedAfter : BucketsWithNews(tags | literal.tags);
        tags |= literal.tags;
    }
}

// The candidates of one block: a bit in `positions` for each place from
// `block` on.
SIFTERON_ALWAYS_INLINE void LiteralScanner::VerifyBlock(const char* text, size_t size, size_t block,
                                                                       uint32_t positions, uint32_t& tags,
                                                                       unsigned& wanted) const {
    while (positions != 0) {
        const int j = std::countr_zero(positions);
        positions &= positions - 1;
        Verify(text, size, block + static_cast<size_t>(j), tags, wanted);
    }
}

SIFTERON_ALWAYS_INLINE unsigned LiteralScanner::BucketsWithNews(uint32_t tags) const {
    unsigned buckets = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        if ((bucketTags_[static_cast<size_t>(bucket)] & ~tags) != 0) buckets |= 1u << bucket;
    }
    return buckets;
}
