#include "optimize/LiteralScanner.h"

#include <algorithm>
#include <map>
#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define SIFTERON_X86 1
#include <immintrin.h>

#include "optimize/LineEndBlocks.h"
#endif

void LiteralScanner::Add(std::string_view literal, uint32_t tags) {
    if (literal.empty()) return;
    Literal entry;
    entry.text.assign(literal);
    entry.tags = tags;
    const size_t words = (literal.size() + 7) / 8;
    entry.padded.assign(literal).resize(8 * words, '\0');
    entry.mask.assign(literal.size(), '\xFF');
    entry.mask.resize(8 * words, '\0');
    literals_.push_back(std::move(entry));
}

// How often each run of bytes occurs in a sample of the text to be scanned,
// by a hash of the run (collisions only make a run look more common).
class RunCounts {
public:
    static constexpr size_t kSlots = 4096;  // enough to tell rare runs from common ones

    RunCounts(std::string_view sample, size_t length) : counts_(kSlots), length_(length) {
        for (size_t at = 0; at + length <= sample.size(); ++at) ++counts_[Slot(sample.substr(at, length))];
    }

    uint32_t Count(std::string_view run) const { return counts_[Slot(run)]; }

private:
    size_t Slot(std::string_view run) const {
        uint32_t hash = 2166136261u;
        for (size_t k = 0; k < length_; ++k) hash = (hash ^ static_cast<unsigned char>(run[k])) * 16777619u;
        return hash & (kSlots - 1);
    }

    std::vector<uint32_t> counts_;
    size_t length_;
};

namespace {

// How often a byte is expected in trace text, roughly: blanks and small
// letters everywhere, capitals and digits less, most punctuation rarely.
int ByteCommonness(unsigned char byte) {
    if (byte == ' ') return 20;
    if (byte >= 'a' && byte <= 'z') return 10;
    if (byte == '\t') return 8;
    if (byte >= '0' && byte <= '9') return 6;
    if (byte == '.' || byte == ',' || byte == ':' || byte == '(' || byte == ')' || byte == '=' || byte == '-' ||
        byte == '/') {
        return 5;
    }
    if (byte >= 'A' && byte <= 'Z') return 3;
    return 1;
}

// The start of the window of `length` bytes seen least often in the sample,
// then made of the least common bytes, so that few places in a line look like
// the literal.
size_t RarestWindow(const std::string& text, size_t length, const RunCounts& counts) {
    size_t best = 0;
    uint64_t bestScore = UINT64_MAX;
    for (size_t at = 0; at + length <= text.size(); ++at) {
        // A run of one byte ("***") stands at every place of a longer run in
        // the text: it is taken only when the literal offers nothing else.
        const bool run = length > 1 && text.find_first_not_of(text[at], at) >= at + length;
        uint64_t score = (uint64_t{run} << 48) + (uint64_t{counts.Count(std::string_view(text).substr(at, length))} << 16);
        for (size_t k = 0; k < length; ++k) score += ByteCommonness(static_cast<unsigned char>(text[at + k]));
        if (score < bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace

namespace {

// The nibbles a bucket's fingerprints allow at each position; a byte passes
// a position when its low and its high nibble are both allowed there.
struct BucketNibbles {
    uint16_t low[3] = {};
    uint16_t high[3] = {};

    bool Empty() const { return low[0] == 0; }

    // How many byte triples pass all positions: the false candidates a
    // bucket lets through grow with it.
    uint64_t Passing(size_t length) const {
        uint64_t product = 1;
        for (size_t k = 0; k < length; ++k) {
            product *= static_cast<uint64_t>(__builtin_popcount(low[k])) * __builtin_popcount(high[k]);
        }
        return Empty() ? 0 : product;
    }

    BucketNibbles With(std::string_view print) const {
        BucketNibbles next = *this;
        for (size_t k = 0; k < print.size(); ++k) {
            const auto byte = static_cast<unsigned char>(print[k]);
            next.low[k] = static_cast<uint16_t>(next.low[k] | (1u << (byte & 15)));
            next.high[k] = static_cast<uint16_t>(next.high[k] | (1u << (byte >> 4)));
        }
        return next;
    }
};

}  // namespace

// Literals with one fingerprint share a bucket; the most frequent fingerprints
// are placed first, each in the bucket that lets the fewest extra byte
// triples through.
void LiteralScanner::AssignBuckets(const RunCounts& counts) {
    std::map<std::string_view, std::vector<uint32_t>> groups;
    for (uint32_t i = 0; i < literals_.size(); ++i) {
        groups[std::string_view(literals_[i].text).substr(literals_[i].offset, fingerprint_)].push_back(i);
    }
    std::vector<std::pair<std::string_view, std::vector<uint32_t>>> ordered(groups.begin(), groups.end());
    std::stable_sort(ordered.begin(), ordered.end(), [&counts](const auto& a, const auto& b) {
        return counts.Count(a.first) > counts.Count(b.first);
    });

    bucketTags_.fill(0);
    std::memset(lo_, 0, sizeof lo_);
    std::memset(hi_, 0, sizeof hi_);
    // A fingerprint that is a run of one byte matches all along a longer run
    // in the text ("***" in a row of asterisks); alone in its bucket, the
    // bucket drops out of a line's scan once its literals are found.
    std::stable_partition(ordered.begin(), ordered.end(), [](const auto& group) {
        return group.first.find_first_not_of(group.first.front()) == std::string_view::npos;
    });
    BucketNibbles nibbles[kBuckets];
    bool alone[kBuckets] = {};
    for (const auto& [print, members] : ordered) {
        const bool run = print.size() > 1 && print.find_first_not_of(print.front()) == std::string_view::npos;
        int best = 0;
        uint64_t bestGrowth = UINT64_MAX;
        for (int bucket = 0; bucket < kBuckets; ++bucket) {
            if (alone[bucket] || (run && !nibbles[bucket].Empty())) continue;
            const uint64_t growth =
                nibbles[bucket].With(print).Passing(fingerprint_) - nibbles[bucket].Passing(fingerprint_);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = bucket;
            }
        }
        if (bestGrowth == UINT64_MAX) best = kBuckets - 1;  // no bucket left to itself
        alone[best] = run;
        nibbles[best] = nibbles[best].With(print);
        for (const uint32_t member : members) bucketTags_[static_cast<size_t>(best)] |= literals_[member].tags;
        for (size_t k = 0; k < fingerprint_; ++k) {
            const auto byte = static_cast<unsigned char>(print[k]);
            lo_[k][byte & 15] = static_cast<uint8_t>(lo_[k][byte & 15] | (1u << best));
            hi_[k][byte >> 4] = static_cast<uint8_t>(hi_[k][byte >> 4] | (1u << best));
        }
    }
}

void LiteralScanner::Build(std::string_view sample, Blocks widest) {
    if (literals_.empty()) return;
    shortest_ = literals_.front().text.size();
    for (const Literal& literal : literals_) shortest_ = std::min(shortest_, literal.text.size());
    fingerprint_ = std::min<size_t>(kMaxFingerprint, shortest_);
    const RunCounts counts(sample, fingerprint_);
    for (Literal& literal : literals_) literal.offset = RarestWindow(literal.text, fingerprint_, counts);
    std::stable_sort(literals_.begin(), literals_.end(), [this](const Literal& a, const Literal& b) {
        return a.text.compare(a.offset, fingerprint_, b.text, b.offset, fingerprint_) < 0;
    });

    AssignBuckets(counts);
    IndexFingerprints();
    usedBuckets_ = BucketsWithNews(0);
    for (Literal& literal : literals_) literal.wantedAfter = BucketsWithNews(literal.tags);
    scan_ = ChooseScan(widest);
    scanLines_ = ChooseLinesScan(widest);
}

// The first fingerprint_ bytes at `at`, read as four (the text's slack
// covers the bytes past a fingerprint at its end).
__attribute__((always_inline)) inline uint32_t LiteralScanner::FingerprintKey(const char* at) const {
    uint32_t key;
    std::memcpy(&key, at, 4);
    return key & keyMask_;
}

namespace {

uint32_t FingerprintSlot(uint32_t key, int shift) { return (key * 2654435761u) >> shift; }

}  // namespace

void LiteralScanner::IndexFingerprints() {
    const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    unsigned char mask[4] = {};
    std::memcpy(mask, ones, fingerprint_);
    std::memcpy(&keyMask_, mask, 4);

    size_t slots = 16;
    while (slots < 2 * literals_.size()) slots *= 2;
    fingerprints_.assign(slots, Fingerprint{});
    fingerprintShift_ = 32 - __builtin_ctzll(slots);
    for (size_t first = 0; first < literals_.size();) {
        const Literal& literal = literals_[first];
        char bytes[4] = {};
        std::memcpy(bytes, literal.text.data() + literal.offset, fingerprint_);
        Fingerprint entry{FingerprintKey(bytes), static_cast<uint32_t>(first), 0};
        while (first < literals_.size() && literals_[first].text.compare(literals_[first].offset, fingerprint_,
                                                                         literal.text, literal.offset,
                                                                         fingerprint_) == 0) {
            ++entry.count;
            ++first;
        }
        uint32_t slot = FingerprintSlot(entry.key, fingerprintShift_);
        while (fingerprints_[slot].count != 0) slot = (slot + 1) & static_cast<uint32_t>(slots - 1);
        fingerprints_[slot] = entry;
    }
}

namespace {

// The end of the run of CR and LF bytes from `at` on, at most `available`.
inline size_t AfterLineEnds(const char* text, size_t at, size_t available) {
    while (at < available && (text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

}  // namespace

// Eight bytes at a time; the last word reaches up to 7 bytes past the
// literal, into the text's readable slack, and its mask leaves them out.
__attribute__((always_inline)) inline bool LiteralScanner::SameAsLiteral(const char* at, const Literal& literal) {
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
__attribute__((always_inline)) inline void LiteralScanner::Verify(const char* text, size_t size, size_t position,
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
__attribute__((always_inline)) inline void LiteralScanner::VerifyBlock(const char* text, size_t size, size_t block,
                                                                       uint32_t positions, uint32_t& tags,
                                                                       unsigned& wanted) const {
    while (positions != 0) {
        const int j = __builtin_ctz(positions);
        positions &= positions - 1;
        Verify(text, size, block + static_cast<size_t>(j), tags, wanted);
    }
}

__attribute__((always_inline)) inline unsigned LiteralScanner::BucketsWithNews(uint32_t tags) const {
    unsigned buckets = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        if ((bucketTags_[static_cast<size_t>(bucket)] & ~tags) != 0) buckets |= 1u << bucket;
    }
    return buckets;
}

uint32_t LiteralScanner::ScanPortable(const char* text, size_t size) const {
    if (literals_.empty() || size < shortest_) return 0;
    uint32_t tags = 0;
    unsigned wanted = usedBuckets_;
    const size_t lastStart = size - fingerprint_;
    for (size_t position = 0; position <= lastStart && wanted != 0; ++position) {
        unsigned buckets = wanted;
        for (size_t k = 0; k < fingerprint_ && buckets != 0; ++k) {
            const auto byte = static_cast<unsigned char>(text[position + k]);
            buckets &= lo_[k][byte & 15] & hi_[k][byte >> 4];
        }
        if (buckets != 0) Verify(text, size, position, tags, wanted);
    }
    return tags;
}

#ifdef SIFTERON_X86
namespace {

// The nibble tables of one fingerprint position, kept in registers.
struct PositionTables {
    __m128i low;
    __m128i high;
};

// The buckets each of the 16 bytes at `at` may belong to at one position.
__attribute__((target("ssse3"))) inline __m128i BucketsOf(const char* at, const PositionTables& tables) {
    const __m128i nibbles = _mm_set1_epi8(0x0F);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_and_si128(bytes, nibbles);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibbles);
    return _mm_and_si128(_mm_shuffle_epi8(tables.low, low), _mm_shuffle_epi8(tables.high, high));
}

// The nibble tables of the first N fingerprint positions.
template <int N>
__attribute__((target("ssse3"))) inline void LoadTables(const uint8_t (*lo)[16], const uint8_t (*hi)[16],
                                                        PositionTables* tables) {
    for (int k = 0; k < N; ++k) {
        tables[k] = {_mm_load_si128(reinterpret_cast<const __m128i*>(lo[k])),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(hi[k]))};
    }
}

// The candidates of 16 places for a fingerprint of N bytes, the position
// loop unrolled at compile time.
template <int N>
__attribute__((target("ssse3"))) inline __m128i Candidates(const char* at, const PositionTables* tables) {
    __m128i candidates = BucketsOf(at, tables[0]);
    if constexpr (N > 1) candidates = _mm_and_si128(candidates, BucketsOf(at + 1, tables[1]));
    if constexpr (N > 2) candidates = _mm_and_si128(candidates, BucketsOf(at + 2, tables[2]));
    return candidates;
}

}  // namespace

template <int N>
__attribute__((target("ssse3"))) uint32_t LiteralScanner::ScanBlocksOf(const char* text, size_t size) const {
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
__attribute__((target("avx2"))) inline __m256i WideBucketsOf(const char* at, const WidePositionTables& tables) {
    const __m256i nibbles = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i low = _mm256_and_si256(bytes, nibbles);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibbles);
    return _mm256_and_si256(_mm256_shuffle_epi8(tables.low, low), _mm256_shuffle_epi8(tables.high, high));
}

// Each 16-byte table in both halves of a register.
template <int N>
__attribute__((target("avx2"))) inline void LoadWideTables(const uint8_t (*lo)[16], const uint8_t (*hi)[16],
                                                           WidePositionTables* tables) {
    for (int k = 0; k < N; ++k) {
        tables[k] = {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo[k]))),
                     _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi[k])))};
    }
}

template <int N>
__attribute__((target("avx2"))) inline __m256i WideCandidates(const char* at, const WidePositionTables* tables) {
    __m256i candidates = WideBucketsOf(at, tables[0]);
    if constexpr (N > 1) candidates = _mm256_and_si256(candidates, WideBucketsOf(at + 1, tables[1]));
    if constexpr (N > 2) candidates = _mm256_and_si256(candidates, WideBucketsOf(at + 2, tables[2]));
    return candidates;
}

}  // namespace

template <int N>
__attribute__((target("avx2"))) uint32_t LiteralScanner::ScanWideBlocksOf(const char* text, size_t size) const {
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
__attribute__((target("avx2"))) size_t LiteralScanner::ScanLinesWideBlocksOf(const char* text, size_t available,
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
            end = ends != 0 ? std::min(left, block + static_cast<size_t>(__builtin_ctz(ends))) : left;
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
#endif  // SIFTERON_X86

// The scan for this processor and fingerprint length, chosen once.
LiteralScanner::ScanFunction LiteralScanner::ChooseScan([[maybe_unused]] Blocks widest) const {
#ifdef SIFTERON_X86
    __builtin_cpu_init();
    if (widest == Blocks::Wide && __builtin_cpu_supports("avx2")) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanWideBlocksOf<1>;
            case 2: return &LiteralScanner::ScanWideBlocksOf<2>;
            default: return &LiteralScanner::ScanWideBlocksOf<3>;
        }
    }
    if (widest != Blocks::None && __builtin_cpu_supports("ssse3")) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanBlocksOf<1>;
            case 2: return &LiteralScanner::ScanBlocksOf<2>;
            default: return &LiteralScanner::ScanBlocksOf<3>;
        }
    }
#endif
    return &LiteralScanner::ScanPortable;
}

// A literal holding a byte that ends a line could match across a line's
// end while the block scan verifies against the bytes available, before it
// has seen that end: with such a literal, and on processors without AVX2,
// each line's end is found first and the line then scanned.
LiteralScanner::LinesScanFunction LiteralScanner::ChooseLinesScan([[maybe_unused]] Blocks widest) const {
    for (const Literal& literal : literals_) {
        if (std::any_of(literal.text.begin(), literal.text.end(), EndsLine)) return &LiteralScanner::CutThenScanLines;
    }
#ifdef SIFTERON_X86
    __builtin_cpu_init();
    if (widest == Blocks::Wide && __builtin_cpu_supports("avx2")) {
        switch (fingerprint_) {
            case 1: return &LiteralScanner::ScanLinesWideBlocksOf<1>;
            case 2: return &LiteralScanner::ScanLinesWideBlocksOf<2>;
            default: return &LiteralScanner::ScanLinesWideBlocksOf<3>;
        }
    }
#endif
    return &LiteralScanner::CutThenScanLines;
}

size_t LiteralScanner::CutThenScanLines(const char* text, size_t available, ScannedLine* lines,
                                        size_t count) const {
    size_t done = 0;
    size_t start = 0;
    while (done < count && start < available && !EndsLine(text[start])) {
        TabPositions tabs;
        const size_t end = start + FindLineEnd(text + start, 0, available - start, tabs);
        if (end == available) break;
        const size_t next = AfterLineEnds(text, end, available);
        if (next == available) break;
        lines[done++] = {start, end, next, tabs.first, tabs.second, Scan(text + start, end - start)};
        start = next;
    }
    return done;
}

uint32_t LiteralScanner::Scan(const char* text, size_t size) const {
    if (size < shortest_) return 0;
    return (this->*scan_)(text, size);
}

uint32_t LiteralScanner::ScanCopy(std::string_view text) const {
    copy_.assign(text);
    copy_.append(kReadSlack, '\0');
    return Scan(copy_.data(), text.size());
}
