/*
 * Finds a byte in a range, compares two ranges and copies a range. When built for Windows on x86,
 * a range of 16 bytes or more goes through a 16-byte SSE2 loop if the processor reported SSE2 when
 * the program started; shorter ranges, or a processor without SSE2, use plain byte loops. In other
 * builds the C library's memchr, memcmp and memcpy do the work, and a zero size is answered before
 * they are called.
 */
#include "optimize/Bytes.h"

#include <cstring>

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#define SIFTERON_OWN_BYTE_ROUTINES 1
#include <immintrin.h>
#endif

#ifdef SIFTERON_OWN_BYTE_ROUTINES
namespace {

// __builtin_cpu_init runs first so that the feature query is answered even during static
// initialisation, which is when kSse2 is set.
bool ProcessorHasSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}

// Set once, before main runs; the three dispatchers below test it on every call.
const bool kSse2 = ProcessorHasSse2();

// Blocks of 16 from the front; the last block is the range's last 16 bytes,
// read again where they overlap the one before.
__attribute__((target("sse2"))) const char* FindByteBlocks(const char* data, size_t size, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    // Needs size >= 16, which the dispatchers check; a smaller size would put last before data.
    const char* const last = data + size - 16;
    for (const char* at = data;; at += 16) {
        // For size 20, the blocks start at 0 and then at 16; 16 is past last (4), so the second
        // block is pulled back to 4 and covers bytes 4-19.
        if (at > last) at = last;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        // The lowest set bit is the first match in the block. The bytes the block shares with the
        // one before had no match, so it is also the first match in the range.
        if (hits != 0) return at + __builtin_ctz(hits);
        if (at == last) return nullptr;
    }
}

__attribute__((target("sse2"))) bool SameBlocks(const char* a, const char* b, size_t size) {
    // As in FindByteBlocks, size must be at least 16 so that last does not wrap around.
    const size_t last = size - 16;
    for (size_t at = 0;; at += 16) {
        if (at > last) at = last;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        // Equal only when all 16 mask bits are set.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
        if (at == last) return true;
    }
}

__attribute__((target("sse2"))) void CopyBlocks(char* to, const char* from, size_t size) {
    // The final, overlapping block writes bytes already copied a second time, with the same
    // values.
    const size_t last = size - 16;
    for (size_t at = 0;; at += 16) {
        if (at > last) at = last;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        if (at == last) return;
    }
}

}  // namespace

const char* FindByte(const char* data, size_t size, char byte) {
    // Below 16 bytes the block loop cannot run, because its last block would start before data.
    if (size >= 16 && kSse2) return FindByteBlocks(data, size, byte);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == byte) return data + i;
    }
    return nullptr;
}

bool SameBytes(const char* a, const char* b, size_t size) {
    if (size >= 16 && kSse2) return SameBlocks(a, b, size);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}
void CopyBytes(char* to, const char* from, size_t size) {
    if (size >= 16 && kSse2) {
        CopyBlocks(to, from, size);
        return;
    }
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
}
#else
const char* FindByte(const char* data, size_t size, char byte) {
    // A zero size returns nullptr before memchr is called.
    return size == 0 ? nullptr : static_cast<const char*>(std::memchr(data, byte, size));
}

bool SameBytes(const char* a, const char* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

void CopyBytes(char* to, const char* from, size_t size) {
    if (size != 0) std::memcpy(to, from, size);
}
#endif
