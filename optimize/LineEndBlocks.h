// The line-end rule of LineEnds.h a block of bytes at a time, for the block
// searches of the line cutter and of the literal scanner (x86 only).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "base/Compiler.h"

// A bit for each byte of a block: the bytes that end a line, and the TABs.
struct BlockMarks {
    uint32_t ends;
    uint32_t tabs;
};

// A byte ends the line when it is at most 13 and not TAB.
SIFTERON_TARGET("sse2") inline BlockMarks MarksOf(__m128i bytes) {
    const __m128i small = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(13)), bytes);
    const __m128i isTab = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'));
    return {static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(isTab, small))),
            static_cast<uint32_t>(_mm_movemask_epi8(isTab))};
}

SIFTERON_TARGET("avx2") inline BlockMarks WideMarksOf(__m256i bytes) {
    const __m256i small = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(13)), bytes);
    const __m256i isTab = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t'));
    return {static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(isTab, small))),
            static_cast<uint32_t>(_mm256_movemask_epi8(isTab))};
}
