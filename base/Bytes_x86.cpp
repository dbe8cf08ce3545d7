// The byte routines of Bytes.cpp in SSE2 blocks of 16, for the Windows build.
// Each takes at least 16 bytes: the last block is the range's last 16 bytes,
// read again where they overlap the one before, so nothing outside the range
// is read.
#include "base/Compiler.h"

#if defined(_WIN32) && defined(SIFTERON_X86)
#include <immintrin.h>

#include <bit>
#include <cstddef>

namespace bytes_x86 {

SIFTERON_TARGET("sse2") const char* FindByteBlocks(const char* data, size_t size, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const char* const last = data + size - 16;
    for (const char* at = data;; at += 16) {
        if (at > last) at = last;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        if (hits != 0) return at + std::countr_zero(hits);
        if (at == last) return nullptr;
    }
}

SIFTERON_TARGET("sse2") bool SameBlocks(const char* a, const char* b, size_t size) {
    const size_t last = size - 16;
    for (size_t at = 0;; at += 16) {
        if (at > last) at = last;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
        if (at == last) return true;
    }
}

SIFTERON_TARGET("sse2") void CopyBlocks(char* to, const char* from, size_t size) {
    const size_t last = size - 16;
    for (size_t at = 0;; at += 16) {
        if (at > last) at = last;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        if (at == last) return;
    }
}

}  // namespace bytes_x86
#endif
