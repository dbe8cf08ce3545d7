#include "optimize/LiteralScanner.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define SIFTERON_X86 1
#include <immintrin.h>
#endif

namespace {

bool ProcessorHasSsse3() {
#ifdef SIFTERON_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
#else
    return false;
#endif
}

}  // namespace

void LiteralScanner::Add(std::string_view literal, uint32_t tags) {
    if (literal.empty()) return;
    Literal entry{std::string(literal), tags, 0, 0};
    const size_t headBytes = std::min<size_t>(4, literal.size());
    std::memcpy(&entry.head, literal.data(), headBytes);
    std::memset(&entry.headMask, 0xFF, headBytes);
    literals_.push_back(std::move(entry));
}

void LiteralScanner::Build() {
    if (literals_.empty()) return;
    shortest_ = literals_.front().text.size();
    for (const Literal& literal : literals_) shortest_ = std::min(shortest_, literal.text.size());
    fingerprint_ = std::min<size_t>(kMaxFingerprint, shortest_);
    for (auto& bucket : buckets_) bucket.clear();
    std::memset(lo_, 0, sizeof lo_);
    std::memset(hi_, 0, sizeof hi_);
    // Literals with equal first bytes share a bucket, so that a candidate
    // there is verified against the literals that can really start there.
    for (uint32_t i = 0; i < literals_.size(); ++i) {
        const std::string& text = literals_[i].text;
        uint32_t hash = 0;
        for (size_t k = 0; k < fingerprint_; ++k) hash = hash * 31 + static_cast<unsigned char>(text[k]);
        const unsigned bucket = hash % kBuckets;
        buckets_[bucket].push_back(i);
        for (size_t k = 0; k < fingerprint_; ++k) {
            const auto byte = static_cast<unsigned char>(text[k]);
            lo_[k][byte & 15] = static_cast<uint8_t>(lo_[k][byte & 15] | (1u << bucket));
            hi_[k][byte >> 4] = static_cast<uint8_t>(hi_[k][byte >> 4] | (1u << bucket));
        }
    }
    blocks_ = ProcessorHasSsse3();
}

uint32_t LiteralScanner::Verify(const char* text, size_t size, size_t position, unsigned buckets) const {
    uint32_t tags = 0;
    while (buckets != 0) {
        const int bucket = __builtin_ctz(buckets);
        buckets &= buckets - 1;
        for (const uint32_t index : buckets_[static_cast<size_t>(bucket)]) {
            const Literal& literal = literals_[index];
            uint32_t head;
            std::memcpy(&head, text + position, sizeof head);  // within the readable slack
            if ((head & literal.headMask) == literal.head && position + literal.text.size() <= size &&
                std::memcmp(text + position, literal.text.data(), literal.text.size()) == 0) {
                tags |= literal.tags;
            }
        }
    }
    return tags;
}

uint32_t LiteralScanner::ScanPortable(const char* text, size_t size) const {
    if (literals_.empty() || size < shortest_) return 0;
    uint32_t tags = 0;
    const size_t lastStart = size - shortest_;
    for (size_t position = 0; position <= lastStart; ++position) {
        unsigned buckets = 0xFF;
        for (size_t k = 0; k < fingerprint_ && buckets != 0; ++k) {
            const auto byte = static_cast<unsigned char>(text[position + k]);
            buckets &= lo_[k][byte & 15] & hi_[k][byte >> 4];
        }
        if (buckets != 0) tags |= Verify(text, size, position, buckets);
    }
    return tags;
}

#ifdef SIFTERON_X86
namespace {

// The buckets each of the 16 bytes at `at` may belong to, by the nibbles of
// fingerprint byte k.
__attribute__((target("ssse3"))) inline __m128i BucketsOf(const char* at, const uint8_t* lo,
                                                          const uint8_t* hi) {
    const __m128i nibbles = _mm_set1_epi8(0x0F);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_and_si128(bytes, nibbles);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibbles);
    return _mm_and_si128(_mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(lo)), low),
                         _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(hi)), high));
}

}  // namespace

__attribute__((target("ssse3"))) uint32_t LiteralScanner::ScanBlocks(const char* text, size_t size) const {
    uint32_t tags = 0;
    const size_t lastStart = size - shortest_;  // the last position a literal can start at
    const __m128i zero = _mm_setzero_si128();
    for (size_t block = 0; block <= lastStart; block += 16) {
        __m128i candidates = BucketsOf(text + block, lo_[0], hi_[0]);
        for (size_t k = 1; k < fingerprint_; ++k) {
            candidates = _mm_and_si128(candidates, BucketsOf(text + block + k, lo_[k], hi_[k]));
        }
        unsigned positions = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(candidates, zero))) & 0xFFFF;
        if (lastStart - block < 15) positions &= (2u << (lastStart - block)) - 1;
        if (positions == 0) continue;
        alignas(16) uint8_t found[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(found), candidates);
        while (positions != 0) {
            const int j = __builtin_ctz(positions);
            positions &= positions - 1;
            tags |= Verify(text, size, block + static_cast<size_t>(j), found[j]);
        }
    }
    return tags;
}
#else
uint32_t LiteralScanner::ScanBlocks(const char* text, size_t size) const { return ScanPortable(text, size); }
#endif

uint32_t LiteralScanner::Scan(const char* text, size_t size) const {
    if (literals_.empty() || size < shortest_) return 0;
    return blocks_ ? ScanBlocks(text, size) : ScanPortable(text, size);
}

uint32_t LiteralScanner::ScanCopy(std::string_view text) const {
    copy_.assign(text);
    copy_.append(kReadSlack, '\0');
    return Scan(copy_.data(), text.size());
}
