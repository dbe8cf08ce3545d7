// Cuts the input into lines through a rolling read window.
//
// A line runs from its first byte up to, not including, the first byte below
// 14 that is not a TAB, or up to the end of the input; the run of CR and LF
// bytes after it (any length, any mix) is its line end, so blank lines are
// swallowed and never become lines. A NUL at the start of a line becomes a
// blank and belongs to the line; a control byte 1-8, 11 or 12 at the start is
// skipped and the line's text is empty, though it is still cut and counted.
//
// Lines are never split by the window: it grows to hold the longest line, so
// the lines, their offsets and numbers do not depend on the window size.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "optimize/LiteralScanner.h"
#include "optimize/RunFiles.h"

class LineCutter {
public:
    static constexpr size_t kDefaultWindow = 256 * 1024;
    static constexpr size_t kReadSlack = LiteralScanner::kReadSlack;

    struct Line {
        // Valid until the next call of Next; the bytes may be changed in place.
        // At least kReadSlack bytes after the text are readable.
        char* text = nullptr;
        size_t size = 0;
        int64_t offset = 0;  // input bytes before the line's first byte
        int64_t number = 0;  // 0-based number among the lines cut so far
        int64_t firstTab = -1;   // index of the text's first TAB, -1 when none
        int64_t secondTab = -1;  // index of its second TAB
        uint32_t tags = 0;   // what the scanner found in the text (SetScanner), else 0

        std::string_view view() const { return {text, size}; }
    };

    // `widest`: the widest blocks the line-end search may use, where the
    // processor has them (the tests choose each in turn).
    LineCutter(InputStream& input, size_t windowSize = kDefaultWindow, BlockWidth widest = BlockWidth::Wide);

    // Reads the first window. False when nothing could be read (empty input
    // or a read error; see ReadFailed).
    bool Start();

    // The next line, or false at the end of the input or on a read error.
    bool Next(Line& line) {
        if (batchNext_ < batchSize_) {
            TakeFromBatch(line);
            return true;
        }
        return CutNext(line);
    }

    // From now on each line comes with the tags `scanner` finds in it,
    // looked for while the line's end is; null stops that.
    void SetScanner(const LiteralScanner* scanner) {
        scanner_ = scanner;
        batchNext_ = batchSize_ = 0;
    }

    // The bytes read but not yet cut into lines.
    std::string_view Unread() const { return {window_.data() + cursor_, end_ - cursor_}; }

    int64_t BytesRead() const { return bytesRead_; }
    // The bytes of the lines cut so far, their line ends included.
    int64_t BytesCut() const { return consumed_; }
    // Bytes the read window holds: it grows with the longest line.
    size_t WindowCapacity() const { return capacity_; }
    bool ReadFailed() const { return readFailed_; }

private:
    // Moves the unconsumed bytes (from the cursor on) to the front and reads
    // behind them, growing the window when they fill it. False when nothing
    // more came.
    bool Refill();
    // Next when no line is cut ahead: cuts a batch with the scanner, or
    // the line alone.
    bool CutNext(Line& line);
    void CutBatch();
    void TakeFromBatch(Line& line) {
        const LiteralScanner::ScannedLine& cut = batch_[batchNext_++];
        line.text = window_.data() + batchBase_ + cut.start;
        line.size = cut.end - cut.start;
        line.firstTab = cut.firstTab;
        line.secondTab = cut.secondTab;
        line.tags = cut.tags;
        line.offset = consumed_;
        line.number = lineNumber_;
        cursor_ = batchBase_ + cut.next;
        consumed_ += static_cast<int64_t>(cut.next - cut.start);
        ++lineNumber_;
    }

    InputStream& input_;
    const LineEndFinder findLineEnd_;
    const LiteralScanner* scanner_ = nullptr;
    std::vector<char> window_;  // its capacity plus kReadSlack bytes that are never filled
    size_t capacity_;
    size_t cursor_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    bool readFailed_ = false;
    int64_t bytesRead_ = 0;
    int64_t consumed_ = 0;
    int64_t lineNumber_ = 0;
    // Lines cut ahead by the scanner, from the window at batchBase_ on.
    std::array<LiteralScanner::ScannedLine, 64> batch_;
    size_t batchBase_ = 0;
    size_t batchNext_ = 0;
    size_t batchSize_ = 0;
};
