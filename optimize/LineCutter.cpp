#include "optimize/LineCutter.h"

#include <algorithm>
#include <cstring>

#include "optimize/LineEnds.h"
#include "optimize/LiteralScanner.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsSkippedControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 1 && b <= 8) || b == 11 || b == 12;
}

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
    // A line that runs past the bytes read is searched on from where the
    // search stopped, and scanned whole once its end is known: a literal may
    // run across the old end of the bytes read.
    uint32_t tags = 0;
    bool refilled = false;
    for (;;) {
        const size_t available = end_ - cursor_;
        const char* data = window_.data() + cursor_;
        if (scanner_ && !refilled) {
            length = scanner_->ScanLine(data, length, available, tabs, tags);
        } else {
            length = FindLineEnd(data, length, available, tabs);
        }
        if (length < available || !Refill()) break;
        refilled = true;
    }
    if (scanner_ && refilled) tags = scanner_->Scan(window_.data() + cursor_, length);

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
    line.tags = emptyText ? 0 : tags;
    line.offset = consumed_;
    line.number = lineNumber_;

    cursor_ += length + run;
    consumed_ += static_cast<int64_t>(length) + lineEndBytes;
    ++lineNumber_;
    return true;
}
