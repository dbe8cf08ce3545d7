/*
 * Follows the trace's call and return lines by nesting level, keeping for each level the latest
 * called function's name, its place in the analysis and its call stamp. A call line records these
 * and queues the call with its caller, which is the latest call one level up. A return line closes
 * its level's call, takes the duration when both stamps read, queues the return and makes the
 * caller current again. With a log stream, each line is copied without its marker and indented by
 * its level. Without an analyzer, only the names and the current function are kept.
 */
#include "optimize/CallTracking.h"

#include "base/Bytes.h"
#include "base/Text.h"

namespace {

// Returned by reference for level 0, so it lives for the whole program.
const std::string kNoName;

bool WriteText(OutputStream& out, std::string_view text) { return out.Write(text.data(), text.size()); }

}  // namespace

const std::string& CallTracker::CallerOf(int level) const {
    return level > 0 ? levelFuncName_[static_cast<size_t>(level - 1)] : kNoName;
}

uint32_t CallTracker::CallerIdOf(int level) const {
    // An empty parent name, at level 0 or from a call whose name was empty, gives kNoFunction.
    if (CallerOf(level).empty()) return Analyzer::kNoFunction;
    return levelFuncId_[static_cast<size_t>(level - 1)];
}

// Most returns name the function last called at their level, whose place is
// known; any other name is looked up.
uint32_t CallTracker::ReturningFunctionId(int level, std::string_view name) {
    const auto L = static_cast<size_t>(level);
    // A return at level 2 naming the function of the last level-2 call reuses that call's id
    // without a lookup. A different name, or kNoFunction at that level, goes to FindOrAddFunction.
    if (levelFuncId_[L] != Analyzer::kNoFunction && SameText(name, levelFuncName_[L])) return levelFuncId_[L];
    return static_cast<uint32_t>(analyzer_->FindOrAddFunction(name));
}

bool CallTracker::CallStep(std::string_view line, TraceTime& lastTime, OutputStream* callLog) {
    const size_t at = FindText(line, kCallMarker);
    // A line without the marker is left alone and counts as success.
    if (at == std::string_view::npos) return true;
    const std::optional<int> level = CallLineLevelAt(line, at);
    if (level) {
        const int L = *level;
        std::string& name = levelFuncName_[static_cast<size_t>(L)];
        name.assign(CallLineNameAt(line, at));
        // Names are capped at 100 bytes, and the cap also applies to the name the return step
        // compares against.
        if (name.size() > 100) name.resize(100);
        if (!analyzer_) {
            currentFunction_ = name;
            return true;
        }
        const TraceTime stamp = ParseTraceTime(line, today_);
        levelCallTime_[static_cast<size_t>(L)] = stamp;
        if (stamp.IsSet()) lastTime = stamp;
        // A call deeper than the one before starts with a blank line in the log. prevLevel_ starts
        // at 100, so a first call at any lower level writes no blank line.
        if (callLog && prevLevel_ < L && !WriteText(*callLog, "\r\n")) return false;
        prevLevel_ = L;
        currentFunction_ = name;
        const auto id = static_cast<uint32_t>(analyzer_->FindOrAddFunction(name));
        levelFuncId_[static_cast<size_t>(L)] = id;
        analyzer_->QueueCallStarted(id, CallerIdOf(L), stamp, static_cast<uint8_t>(L));
    }
    if (!callLog) return true;
    // The call-log text is the line without the marker, the level's
    // indentation standing where the marker was.
    text_.assign(line.substr(0, at));
    // For level 2, four spaces stand where the marker was.
    if (level) text_.append(static_cast<size_t>(2 * *level), ' ');
    text_.append(line.substr(at + kCallMarker.size()));
    text_.append("\r\n");
    return WriteText(*callLog, text_);
}

bool CallTracker::ReturnStep(std::string_view line, TraceTime& lastTime, OutputStream* callLog) {
    const size_t at = FindText(line, kReturnMarker);
    if (at == std::string_view::npos) return true;
    const std::optional<int> level = ReturnLineLevel(line);
    if (!analyzer_) {
        if (level) currentFunction_ = CallerOf(*level);
        return true;
    }
    if (!level) {
        if (!callLog) return true;
        text_.assign(line);
    } else {
        const int L = *level;
        if (callLog) {
            text_.assign(line.substr(0, at));
            // The indent is one space more than the call's indent, and the marker is kept; for
            // example, level 1 gives 3 spaces.
            text_.append(static_cast<size_t>(2 * L + 1), ' ');
            text_.append(line.substr(at));
        }
        TraceTime returnStamp;
        TraceTime& callTime = levelCallTime_[static_cast<size_t>(L)];
        if (callTime.IsSet()) {
            returnStamp = ParseTraceTime(line, today_);
            // A stamp that cannot be read enters no duration; the level's
            // call is closed all the same.
            if (returnStamp.IsSet()) {
                lastTime = returnStamp;
                if (callLog) text_.append("  Time: ").append(FormatTraceDuration(TraceTimeDiff(returnStamp, callTime)));
            }
            // Cleared so that a second return at this level adds no duration.
            callTime = TraceTime{};
        }
        const std::string& caller = CallerOf(L);
        const auto id = ReturningFunctionId(L, ReturnLineName(line, nameStorage_));
        analyzer_->QueueCallReturned(id, CallerIdOf(L), returnStamp, static_cast<uint8_t>(L));
        currentFunction_ = caller;
        // One level below the return, so that a following call at L counts as deeper and opens
        // with a blank line.
        prevLevel_ = L - 1;
    }
    if (!callLog) return true;
    // Every return line is followed by a blank line in the log.
    text_.append("\r\n\r\n");
    return WriteText(*callLog, text_);
}
