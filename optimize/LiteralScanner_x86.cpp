// The block scans of LiteralScanner: 16-byte blocks with SSSE3 and 32-byte
// blocks with AVX2, each looking up the fingerprints' nibble tables for all
// places of a block at once.
#include "base/Compiler.h"

#ifdef SIFTERON_X86
#include <immintrin.h>

#include <algorithm>
#include <bit>

#include "optimize/LineEndBlocks.h"
#include "optimize/LiteralScanner.h"
#include "optimize/LiteralScannerSteps.h"

namespace {

// The nibble tables of one fingerprint position, kept in registers.
struct PositionTables {
    __m128i low;
    __m128i high;
};

// The buckets each of the 16 bytes at `at` may belong to at one position.
SIFTERON_TARGET("ssse3") inline __m128i BucketsOf(const char* at, const PositionTables& tables) {
    const __m128i nibbles = _mm_set1_epi8(0x0F);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_and_si128(bytes, nibbles);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibbles);
    return _mm_and_si128(_mm_shuffle_epi8(tables.low, low), _mm_shuffle_epi8(tables.high, high));
}

// The nibble tables of the first N fingerprint positions.
template <int N>
SIFTERON_TARGET("ssse3") inline void LoadTables(const uint8_t (*lo)[16], const uint8_t (*hi)[16],
                                                        PositionTables* tables) {
    for (int k = 0; k < N; ++k) {
        tables[k] = {_mm_load_si128(reinterpret_cast<const __m128i*>(lo[k])),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(hi[k]))};
    }
}

// The candidates of 16 places for a fingerprint of N bytes, the position
// loop unrolled at compile time.
template <int N>
SIFTERON_TARGET("ssse3") inline __m128i Candidates(const char* at, const PositionTables* tables) {
    __m128i candidates = BucketsOf(at, tables[0]);
    if constexpr (N > 1) candidates = _mm_and_si128(candidates, BucketsOf(at + 1, tables[1]));
    if constexpr (N > 2) candidates = _mm_and_si128(candidates, BucketsOf(at + 2, tables[2]));
    return candidates;
}

}  // namespace

template <int N>
SIFTERON_TARGET("ssse3") uint32_t LiteralScanner::ScanBlocksOf(const char* text, size_t size) const {
    PositionTables tables[N];
    LoadTables<N>(lo_, hi_, tables);
    uint32_t tags = 0;
    unsigned wanted = usedBuckets_;  // found tags narrow the buckets looked at
    const size_t lastStart = size - N;  // the last place a fingerprint can stand
    const __m128i zero = _mm_setzero_si128();
    for (size_t block = 0; block <= lastStart; block += 16) {
        const __m128i candidates =
            _mm_and_si128(Candidates<N>(text + block, tables), _mm_set1_epi8(static_cast<char>(wanted)));
        unsigned positions = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(candidates, zero))) & 0xFFFF;
        if (positions == 0) continue;
        if (lastStart - block < 15) positions &= (2u << (lastStart - block)) - 1;
        VerifyBlock(text, size, block, positions, tags, wanted);
        if (wanted == 0) break;
    }
    return tags;
}

namespace {

struct WidePositionTables {
    __m256i low;
    __m256i high;
};

// The buckets each of the 32 bytes at `at` may belong to at one position;
// each 16-byte half looks up the same nibble tables.
SIFTERON_TARGET("avx2") inline __m256i WideBucketsOf(const char* at, const WidePositionTables& tables) {
    const __m256i nibbles = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i low = _mm256_and_si256(bytes, nibbles);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibbles);
    return _mm256_and_si256(_mm256_shuffle_epi8(tables.low, low), _mm256_shuffle_epi8(tables.high, high));
}

// Each 16-byte table in both halves of a register.
template <int N>
SIFTERON_TARGET("avx2") inline void LoadWideTables(const uint8_t (*lo)[16], const uint8_t (*hi)[16],
                                                           WidePositionTables* tables) {
    for (int k = 0; k < N; ++k) {
        tables[k] = {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo[k]))),
                     _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi[k])))};
    }
}

template <int N>
SIFTERON_TARGET("avx2") inline __m256i WideCandidates(const char* at, const WidePositionTables* tables) {
    __m256i candidates = WideBucketsOf(at, tables[0]);
    if constexpr (N > 1) candidates = _mm256_and_si256(candidates, WideBucketsOf(at + 1, tables[1]));
    if constexpr (N > 2) candidates = _mm256_and_si256(candidates, WideBucketsOf(at + 2, tables[2]));
    return candidates;
}

}  // namespace

template <int N>
SIFTERON_TARGET("avx2") uint32_t LiteralScanner::ScanWideBlocksOf(const char* text, size_t size) const {
    WidePositionTables tables[N];
    LoadWideTables<N>(lo_, hi_, tables);
    uint32_t tags = 0;
    unsigned wanted = usedBuckets_;  // found tags narrow the buckets looked at
    const size_t lastStart = size - N;  // the last place a fingerprint can stand
    const __m256i zero = _mm256_setzero_si256();
    for (size_t block = 0; block <= lastStart; block += 32) {
        const __m256i candidates =
            _mm256_and_si256(WideCandidates<N>(text + block, tables), _mm256_set1_epi8(static_cast<char>(wanted)));
        uint32_t positions = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(candidates, zero)));
        if (positions == 0) continue;
        if (lastStart - block < 31) positions &= (uint32_t{2} << (lastStart - block)) - 1;
        VerifyBlock(text, size, block, positions, tags, wanted);
        if (wanted == 0) break;
    }
    return tags;
}
// Whole lines per call: each block of a line is looked at for line ends and
// TABs and for fingerprints at once. Until the line's end is seen,
// candidates are verified against the bytes available: no literal holds a
// byte that ends a line (ChooseLinesScan), so what matches there lies within
// the line. Places from the end on belong to the next line and are left out.
template <int N>
SIFTERON_TARGET("avx2") size_t LiteralScanner::ScanLinesWideBlocksOf(const char* text, size_t available,
                                                                              ScannedLine* lines, size_t count) const {
    WidePositionTables tables[N];
    LoadWideTables<N>(lo_, hi_, tables);
    const __m256i zero = _mm256_setzero_si256();
    size_t done = 0;
    size_t start = 0;
    while (done < count && start < available && !EndsLine(text[start])) {
        const char* line = text + start;
        const size_t left = available - start;
        TabPositions tabs;
        uint32_t found = 0;
        unsigned wanted = usedBuckets_;
        __m256i wantedBuckets = _mm256_set1_epi8(static_cast<char>(wanted));
        size_t end = left;
        for (size_t block = 0;; block += 32) {
            const BlockMarks marks = WideMarksOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + block)));
            const uint32_t ends = marks.ends;
            if (!tabs.Complete()) tabs.NoteBlock(marks.tabs, ends, block, left);
            const __m256i candidates = _mm256_and_si256(WideCandidates<N>(line + block, tables), wantedBuckets);
            uint32_t positions = ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(candidates, zero)));
            const bool lastBlock = ends != 0 || block + 32 >= left;
            end = ends != 0 ? std::min(left, block + static_cast<size_t>(std::countr_zero(ends))) : left;
            if (positions != 0 && end >= block + N) {
                const size_t last = end - N - block;  // the last place a fingerprint can stand
                if (last < 31) positions &= (uint32_t{2} << last) - 1;
                VerifyBlock(line, end, block, positions, found, wanted);
                wantedBuckets = _mm256_set1_epi8(static_cast<char>(wanted));
            }
            if (lastBlock) break;
        }
        if (end == left) break;
        const size_t next = AfterLineEnds(line, end, left);
        if (next == left) break;
        lines[done++] = {start, start + end, start + next, tabs.first, tabs.second, found};
        start += next;
    }
    return done;
}

// The block scan for this processor, fingerprint length and width; nullptr
// when the processor has none of the blocks allowed.
LiteralScanner::ScanFunction LiteralScanner::ChooseBlockScan(BlockWidth widest) const {
    if (widest == BlockWidth::Wide && CpuHas(CpuFeature::Avx2)) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanWideBlocksOf<1>;
            case 2: return &LiteralScanner::ScanWideBlocksOf<2>;
            default: return &LiteralScanner::ScanWideBlocksOf<3>;
        }
    }
    if (widest != BlockWidth::None && CpuHas(CpuFeature::Ssse3)) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanBlocksOf<1>;
            case 2: return &LiteralScanner::ScanBlocksOf<2>;
            default: return &LiteralScanner::ScanBlocksOf<3>;
        }
    }
    return nullptr;
}

LiteralScanner::LinesScanFunction LiteralScanner::ChooseBlockLinesScan(BlockWidth widest) const {
    if (widest == BlockWidth::Wide && CpuHas(CpuFeature::Avx2)) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanLinesWideBlocksOf<1>;
            case 2: return &LiteralScanner::ScanLinesWideBlocksOf<2>;
            default: return &LiteralScanner::ScanLinesWideBlocksOf<3>;
        }
    }
    return nullptr;
}
#endif  // SIFTERON_X86
