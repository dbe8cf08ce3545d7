// What ends a line of the trace, and the TABs noted on the way to it: shared
// by the line cutter and the literal scanner, which find line ends while
// they look for literals.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Bytes that end a line: 0-8 and 10-13 (TAB is ordinary text).
inline bool EndsLine(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 14 && b != '\t';
}

// The first two TABs of a line, noted while its end is looked for: they are
// the separators of most time-stamped lines. Positions are 64-bit: a line may
// be longer than 4 GiB.
struct TabPositions {
    int64_t first = -1;
    int64_t second = -1;

    bool Complete() const { return second >= 0; }
    void Note(uint64_t position) {
        if (first < 0) {
            first = static_cast<int64_t>(position);
        } else if (second < 0) {
            second = static_cast<int64_t>(position);
        }
    }
    // The TABs of a block at `from` (a bit each), those before the block's
    // first line end (`ends`, 0 when none) and before `end`.
    void NoteBlock(uint32_t tabMask, uint32_t ends, size_t from, size_t end) {
        if (ends != 0) tabMask &= (uint32_t{1} << std::countr_zero(ends)) - 1;
        while (tabMask != 0 && !Complete()) {
            const size_t at = from + static_cast<size_t>(std::countr_zero(tabMask));
            if (at < end) Note(at);
            tabMask &= tabMask - 1;
        }
    }
};

// How many bytes the searches look at in one step: one at a time, 16-byte
// blocks (SSE2; SSSE3 for the literal scanner) or 32-byte blocks (AVX2). The
// widest the processor has is used; tests choose each in turn.
enum class BlockWidth { None, Narrow, Wide };

// The first byte from `from` on that ends a line, or `end` when none does
// before it; notes the TABs on the way. 32 bytes after `end` must be
// readable (block searches read whole blocks).
using LineEndFinder = size_t (*)(const char* data, size_t from, size_t end, TabPositions& tabs);

// The search with the widest blocks up to `widest` that the processor has.
LineEndFinder ChooseLineEndFinder(BlockWidth widest = BlockWidth::Wide);
