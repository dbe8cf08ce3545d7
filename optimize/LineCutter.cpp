#include "optimize/LineCutter.h"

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

LineCutter::LineCutter(InputStream& input, size_t windowSize, BlockWidth widest)
    : input_(input), findLineEnd_(ChooseLineEndFinder(widest)), capacity_(windowSize < 16 ? 16 : windowSize) {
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

// Most lines are cut many at a time, scanned as they are cut; a line the
// batch cannot take (one that starts with a control byte, or one that the
// bytes read may not hold whole) is cut alone below.
void LineCutter::CutBatch() {
    batchBase_ = cursor_;
    batchNext_ = 0;
    batchSize_ = scanner_->ScanLines(window_.data() + cursor_, end_ - cursor_, batch_.data(), batch_.size());
}

bool LineCutter::CutNext(Line& line) {
    if (scanner_) {
        CutBatch();
        if (batchNext_ < batchSize_) {
            TakeFromBatch(line);
            return true;
        }
    }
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
        length = findLineEnd_(window_.data() + cursor_, length, available, tabs);
        if (length < available || !Refill()) break;
    }
    const uint32_t tags = scanner_ ? scanner_->Scan(window_.data() + cursor_, length) : 0;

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
