#include "optimize/LineCutter.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define SIFTERON_X86 1
#include <immintrin.h>
#endif

namespace {

// Bytes that end a line: 0-8 and 10-13 (TAB is ordinary text).
bool EndsLine(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 14 && b != '\t';
}
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsSkippedControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 1 && b <= 8) || b == 11 || b == 12;
}

// The first two TABs of a line, noted while its end is looked for: they are
// the separators of most time-stamped lines.
struct TabPositions {
    int first = -1;
    int second = -1;

    bool Complete() const { return second >= 0; }
    void Note(size_t position) {
        if (first < 0) {
            first = static_cast<int>(position);
        } else if (second < 0) {
            second = static_cast<int>(position);
        }
    }
    // The TABs of a block at `from` (a bit each), those before the block's
    // first line end (`ends`, 0 when none) and before `end`.
    void NoteBlock(uint32_t tabMask, uint32_t ends, size_t from, size_t end) {
        if (ends != 0) tabMask &= (uint32_t{1} << __builtin_ctz(ends)) - 1;
        while (tabMask != 0 && !Complete()) {
            const size_t at = from + static_cast<size_t>(__builtin_ctz(tabMask));
            if (at < end) Note(at);
            tabMask &= tabMask - 1;
        }
    }
};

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

size_t FindLineEnd(const char* data, size_t from, size_t end, TabPositions& tabs) {
    static const LineEndFinder find = ChooseLineEndFinder();
    return find(data, from, end, tabs);
}
#else
size_t FindLineEnd(const char* data, size_t from, size_t end, TabPositions& tabs) {
    return FindLineEndPortable(data, from, end, tabs);
}
#endif

}  // namespace

LineCutter::LineCutter(InputStream& input, size_t windowSize)
    : input_(input), capacity_(windowSize < 16 ? 16 : windowSize) {
    window_.resize(capacity_ + kReadSlack);
}

bool LineCutter::Start() { return Refill(); }

bool LineCutter::Refill() {
    if (atEnd_) return false;
    const size_t kept = end_ - cursor_;
    if (cursor_ > 0 && kept > 0) std::memmove(window_.data(), window_.data() + cursor_, kept);
    cursor_ = 0;
    end_ = kept;
    if (end_ == capacity_) {
        capacity_ *= 2;
        window_.resize(capacity_ + kReadSlack);
    }
    size_t count = 0;
    if (!input_.Read(window_.data() + end_, capacity_ - end_, count)) {
        readFailed_ = true;
        atEnd_ = true;
        return false;
    }
    if (count == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += count;
    bytesRead_ += static_cast<int64_t>(count);
    return true;
}

bool LineCutter::Next(Line& line) {
    if (cursor_ == end_ && !Refill()) return false;

    // Positions below are relative to the cursor, which Refill moves to 0
    // together with the bytes of the line.
    size_t length = 0;
    bool emptyText = false;
    TabPositions tabs;
    if (window_[cursor_] == '\0') {
        window_[cursor_] = ' ';
        length = 1;
    } else if (IsSkippedControl(window_[cursor_])) {
        emptyText = true;
        length = 1;
    }
    for (;;) {
        const size_t available = end_ - cursor_;
        length = FindLineEnd(window_.data() + cursor_, length, available, tabs);
        if (length < available || !Refill()) break;
    }

    // The CR/LF run may be longer than any window: the part seen so far is
    // counted and dropped before each refill, so only the line text is kept.
    int64_t lineEndBytes = 0;
    size_t run = 0;
    for (;;) {
        const char* data = window_.data() + cursor_;
        const size_t available = end_ - cursor_;
        while (length + run < available && IsLineEnd(data[length + run])) ++run;
        if (length + run < available) break;
        lineEndBytes += static_cast<int64_t>(run);
        run = 0;
        end_ = cursor_ + length;
        if (!Refill()) break;
    }
    lineEndBytes += static_cast<int64_t>(run);

    line.text = window_.data() + cursor_;
    line.size = emptyText ? 0 : length;
    line.firstTab = emptyText ? -1 : tabs.first;
    line.secondTab = emptyText ? -1 : tabs.second;
    line.offset = consumed_;
    line.number = lineNumber_;

    cursor_ += length + run;
    consumed_ += static_cast<int64_t>(length) + lineEndBytes;
    ++lineNumber_;
    return true;
}
