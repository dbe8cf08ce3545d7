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

size_t FindLineEndPortable(const char* data, size_t from, size_t end) {
    while (from < end && !EndsLine(data[from])) ++from;
    return from;
}

#ifdef SIFTERON_X86
// 16 bytes at a time: a byte ends the line when it is at most 13 and not TAB.
// The last block may reach into the window's slack; what it finds there is
// no data, so the answer is cut back to `end`.
__attribute__((target("sse2"))) size_t FindLineEndBlocks(const char* data, size_t from, size_t end) {
    const __m128i thirteen = _mm_set1_epi8(13);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; from < end; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i small = _mm_cmpeq_epi8(_mm_min_epu8(bytes, thirteen), bytes);
        const __m128i ends = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, tab), small);
        const int mask = _mm_movemask_epi8(ends);
        if (mask != 0) return std::min(end, from + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))));
    }
    return end;
}

bool ProcessorHasSse2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}

size_t FindLineEnd(const char* data, size_t from, size_t end) {
    static const bool blocks = ProcessorHasSse2();
    return blocks ? FindLineEndBlocks(data, from, end) : FindLineEndPortable(data, from, end);
}
#else
size_t FindLineEnd(const char* data, size_t from, size_t end) { return FindLineEndPortable(data, from, end); }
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
    if (window_[cursor_] == '\0') {
        window_[cursor_] = ' ';
        length = 1;
    } else if (IsSkippedControl(window_[cursor_])) {
        emptyText = true;
        length = 1;
    }
    for (;;) {
        const size_t available = end_ - cursor_;
        length = FindLineEnd(window_.data() + cursor_, length, available);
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
    line.offset = consumed_;
    line.number = lineNumber_;

    cursor_ += length + run;
    consumed_ += static_cast<int64_t>(length) + lineEndBytes;
    ++lineNumber_;
    return true;
}
