#include "optimize/LineEnds.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define SIFTERON_X86 1
#include <immintrin.h>
#endif

namespace {

size_t FindLineEndPortable(const char* data, size_t from, size_t end, TabPositions& tabs) {
    for (; from < end; ++from) {
        if (data[from] == '\t') {
            tabs.Note(from);
        } else if (EndsLine(data[from])) {
            break;
        }
    }
    return from;
}

#ifdef SIFTERON_X86
// 16 bytes at a time: a byte ends the line when it is at most 13 and not TAB.
// The last block may reach into the window's slack; what it finds there is
// no data, so the answer is cut back to `end`.
__attribute__((target("sse2"))) size_t FindLineEndBlocks(const char* data, size_t from, size_t end,
                                                         TabPositions& tabs) {
    const __m128i thirteen = _mm_set1_epi8(13);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; from < end; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i small = _mm_cmpeq_epi8(_mm_min_epu8(bytes, thirteen), bytes);
        const __m128i isTab = _mm_cmpeq_epi8(bytes, tab);
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(isTab, small)));
        if (!tabs.Complete()) tabs.NoteBlock(static_cast<uint32_t>(_mm_movemask_epi8(isTab)), ends, from, end);
        if (ends != 0) return std::min(end, from + static_cast<size_t>(__builtin_ctz(ends)));
    }
    return end;
}

// The same 32 bytes at a time; the last block may reach 31 bytes into the slack.
__attribute__((target("avx2"))) size_t FindLineEndWideBlocks(const char* data, size_t from, size_t end,
                                                             TabPositions& tabs) {
    const __m256i thirteen = _mm256_set1_epi8(13);
    const __m256i tab = _mm256_set1_epi8('\t');
    for (; from < end; from += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + from));
        const __m256i small = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, thirteen), bytes);
        const __m256i isTab = _mm256_cmpeq_epi8(bytes, tab);
        const auto ends = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(isTab, small)));
        if (!tabs.Complete()) tabs.NoteBlock(static_cast<uint32_t>(_mm256_movemask_epi8(isTab)), ends, from, end);
        if (ends != 0) return std::min(end, from + static_cast<size_t>(__builtin_ctz(ends)));
    }
    return end;
}

using LineEndFinder = size_t (*)(const char*, size_t, size_t, TabPositions&);

LineEndFinder ChooseLineEndFinder() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return FindLineEndWideBlocks;
    if (__builtin_cpu_supports("sse2")) return FindLineEndBlocks;
    return FindLineEndPortable;
}

#endif

}  // namespace

size_t FindLineEnd(const char* data, size_t from, size_t end, TabPositions& tabs) {
#ifdef SIFTERON_X86
    static const LineEndFinder find = ChooseLineEndFinder();
    return find(data, from, end, tabs);
#else
    return FindLineEndPortable(data, from, end, tabs);
#endif
}

