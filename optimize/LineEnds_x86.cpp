// The line-end search of LineEnds.h in 16-byte (SSE2) and 32-byte (AVX2)
// blocks. The last block may reach into the read slack after `end`; what it
// finds there is no data, so the answer is cut back to `end`.
#include "base/Compiler.h"

#ifdef SIFTERON_X86
#include <algorithm>
#include <bit>

#include "optimize/LineEndBlocks.h"
#include "optimize/LineEnds.h"

namespace line_ends_x86 {

SIFTERON_TARGET("sse2") size_t FindLineEndBlocks(const char* data, size_t from, size_t end, TabPositions& tabs) {
    for (; from < end; from += 16) {
        const BlockMarks marks = MarksOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)));
        if (!tabs.Complete()) tabs.NoteBlock(marks.tabs, marks.ends, from, end);
        if (marks.ends != 0) return std::min(end, from + static_cast<size_t>(std::countr_zero(marks.ends)));
    }
    return end;
}

SIFTERON_TARGET("avx2") size_t FindLineEndWideBlocks(const char* data, size_t from, size_t end, TabPositions& tabs) {
    for (; from < end; from += 32) {
        const BlockMarks marks = WideMarksOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + from)));
        if (!tabs.Complete()) tabs.NoteBlock(marks.tabs, marks.ends, from, end);
        if (marks.ends != 0) return std::min(end, from + static_cast<size_t>(std::countr_zero(marks.ends)));
    }
    return end;
}

}  // namespace line_ends_x86
#endif
