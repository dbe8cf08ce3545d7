/*
 * Provides the line-end search that ChooseLineEndFinder hands out. It returns the AVX2 32-byte
 * search when Wide is allowed and the processor has AVX2, the SSE2 16-byte search unless None is
 * asked, and otherwise a byte-at-a-time loop.
 */
#include "optimize/LineEnds.h"

#include "base/Compiler.h"

#ifdef SIFTERON_X86
namespace line_ends_x86 {
size_t FindLineEndBlocks(const char* data, size_t from, size_t end, TabPositions& tabs);
size_t FindLineEndWideBlocks(const char* data, size_t from, size_t end, TabPositions& tabs);
}  // namespace line_ends_x86
#endif

namespace {

// Stops at the first line-ending byte, noting the TABs before it, and returns end when there is
// none.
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

}  // namespace

LineEndFinder ChooseLineEndFinder([[maybe_unused]] BlockWidth widest) {
#ifdef SIFTERON_X86
    if (widest == BlockWidth::Wide && CpuHas(CpuFeature::Avx2)) return line_ends_x86::FindLineEndWideBlocks;
    if (widest != BlockWidth::None && CpuHas(CpuFeature::Sse2)) return line_ends_x86::FindLineEndBlocks;
#endif
    return FindLineEndPortable;
}
