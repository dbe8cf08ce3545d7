#include "optimize/LineEnds.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define SIFTERON_X86 1
#include "optimize/LineEndBlocks.h"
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
// 16 bytes at a time. The last block may reach into the window's slack; what
// it finds there is no data, so the answer is cut back to `end`.
__attribute__((target("sse2"))) size_t FindLineEndBlocks(const char* data, size_t from, size_t end,
                                                         TabPositions& tabs) {
    for (; from < end; from += 16) {
        const BlockMarks marks = MarksOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)));
        if (!tabs.Complete()) tabs.NoteBlock(marks.tabs, marks.ends, from, end);
        if (marks.ends != 0) return std::min(end, from + static_cast<size_t>(__builtin_ctz(marks.ends)));
    }
    return end;
}

// The same 32 bytes at a time; the last block may reach 31 bytes into the slack.
__attribute__((target("avx2"))) size_t FindLineEndWideBlocks(const char* data, size_t from, size_t end,
                                                             TabPositions& tabs) {
    for (; from < end; from += 32) {
        const BlockMarks marks = WideMarksOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + from)));
        if (!tabs.Complete()) tabs.NoteBlock(marks.tabs, marks.ends, from, end);
        if (marks.ends != 0) return std::min(end, from + static_cast<size_t>(__builtin_ctz(marks.ends)));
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

