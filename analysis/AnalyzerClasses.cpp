// The business-function analysis, the functions report summary and the
// release of both analysis tables. The SQL half of the Analyzer lives in
// AnalyzerSql.cpp.
//
// Durations are whole milliseconds (DurationMs: exact, midnight-wrapped);
// the accumulators are sums of them, and the report's averages and shares
// are rounded exactly from them.
#include "analysis/AnalyzerClasses.h"

#include <algorithm>

#include "analysis/ReportFormat.h"
#include "base/Text.h"

namespace {

// Removes only ' ' characters from the front, not tabs or other blanks; a text of nothing but
// spaces comes back empty.
std::string_view TrimLeadingBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

}  // namespace

// --- TAnFunction -----------------------------------------------------------

void TAnFunction::RecordStart(TraceTime startTime, int level) {
    // LastStart and LastLevel are what RecordReturn later matches a return against; only the
    // latest start is kept, so nested calls of the same function at other levels do not pair up.
    LastStart = startTime;
    LastLevel = level;
    // MinLevel starts at 1000 and MaxLevel at -1, so the first recorded call sets both.
    if (level > MaxLevel) MaxLevel = level;
    if (level < MinLevel) MinLevel = level;
    ++Calls;
    // Resetting LastSubStart means a direct callee's next return measures from the later of this
    // start and that callee's own start.
    LastSubStart = startTime;
}

// One entry per caller name ignoring letter case; the first one seen keeps
// its spelling. Its count comes from the analysis.
void TAnFunction::AddCaller(const TAnFunction& caller) {
    // Stores a view of the caller record's name; records are owned through unique_ptr in
    // FunctionList, so the name stays put as the list grows. The count starts at 0; ApplyCall or
    // SettleCounts fills it.
    Callers.push_back(caller.Name());
    CallerCounts.push_back(0);
}

void TAnFunction::RecordReturn(TraceTime returnTime, int level) {
    // A dayTime of -1 is the member's initial value, so a return seen before any start changes
    // nothing, not even the levels.
    if (LastStart.dayTime == -1.0) return;  // never started
    if (!returnTime.IsSet()) return;
    // The levels are widened even when the time below cannot be measured.
    if (level > MaxLevel) MaxLevel = level;
    if (level < MinLevel) MinLevel = level;
    if (!LastStart.IsSet()) return;  // the latest start had no readable time
    // A return at another level than the latest start belongs to another call and adds no time.
    // For example, a start at level 3 followed by a return at level 2 adds nothing.
    if (level != LastLevel && LastLevel >= 0) return;
    // For example, a start at 10:00:00.250 and a return at 10:00:01.000 add 750 ms.
    TotalTime += DurationMs(LastStart, returnTime);
}

void TAnFunction::RecordSubCallStart(TraceTime startTime) { LastSubStart = startTime; }

bool TAnFunction::RecordSubCallTime(TraceTime returnTime, int64_t& duration) {
    // When false is returned, `duration` is left as the caller passed it.
    if (!LastSubStart.IsSet() || !returnTime.IsSet()) return false;
    duration = DurationMs(LastSubStart, returnTime);
    SubCallsTime += duration;
    return true;
}

std::string TAnFunction::ReportBlock(const ExtraSettings& settings, double totalTraceSeconds) {
    // The suppression test comes before the Calls test, so a name seen only as a caller (0 calls,
    // 0 ms) is still marked NoImpact and listed by NoImpactLine.
    if (settings.SuppressFastFunctions && TotalTime < kPerformanceImpactMs) {
        NoImpact = true;
        return {};
    }
    if (Calls == 0) return {};

    // This is the time not spent in direct callees. For example, 8000 ms total with 3000 ms in
    // callees gives 5000 ms net.
    const int64_t net = TotalTime - SubCallsTime;
    std::string block;
    block.append("Function: ").append(Name_).append(kCrLf);
    block.append("  Levels: ").append(std::to_string(MinLevel)).append("-").append(std::to_string(MaxLevel)).append(kCrLf);
    block.append("   Calls: ").append(std::to_string(Calls)).append(kCrLf);
    block.append("    Time:").append(FixedMs(TotalTime, 7, 2)).append(" sec  ").append(SecondsPerCall(TotalTime, Calls));
    block.append(" sec/call").append(ShareOfTrace(TotalTime, totalTraceSeconds)).append(kCrLf);
    block.append("     Net:").append(FixedMs(net, 7, 2)).append(" sec  ").append(SecondsPerCall(net, Calls));
    block.append(" sec/call").append(ShareOfTrace(net, totalTraceSeconds)).append(kCrLf);

    if (settings.ExportCallFrom) {
        for (size_t i = 0; i < Callers.size(); ++i) {
            // Callers and CallerCounts share one index; only the first row carries the label, and
            // later rows are indented to line up with it.
            block.append(i == 0 ? "    From: " : "          ").append(PadRight(Callers[i], 35));
            block.append(" (").append(std::to_string(CallerCounts[i])).append("x)").append(kCrLf);
        }
    }
    if (settings.ExportCalledFuncs) {
        for (size_t i = 0; i < SubCalls.size(); ++i) {
            const TSubCallInfo& sub = SubCalls[i];
            // SubCalls keeps the order of each callee's first return from this function.
            block.append(i == 0 ? "   Calls: " : "          ").append(PadRight(sub.Name, 35));
            block.append(" (").append(std::to_string(sub.Calls)).append("x, ");
            block.append(TrimLeadingBlanks(FixedMs(sub.Time, 10, 2))).append(" secs)").append(kCrLf);
        }
    }
    // A blank line closes each block.
    block.append(kCrLf);
    return block;
}

std::string TAnFunction::NoImpactLine(const ExtraSettings& settings) const {
    if (!settings.SuppressFastFunctions || !NoImpact) return {};
    // Each entry begins with its own line break, so appending the entries one after another gives
    // one name per line.
    return std::string(kCrLf) + "Function: " + Name_;
}

// --- Analyzer: business functions ------------------------------------------

size_t Analyzer::FindOrAddFunction(std::string_view name) {
    if (!FunctionList) {
        FunctionList.emplace();
        FunctionList->reserve(100);
        // The index holds places in the list it was built for, so it is emptied when a new list is
        // created.
        functionIndex_.Clear();  // it would point into the list that is gone
    }
    // Exact comparison, byte for byte; the index keeps the list's order.
    const auto [place, added] = functionIndex_.FindOrInsert(
        name, static_cast<uint32_t>(FunctionList->size()),
        [this](uint32_t at) -> const std::string& { return (*FunctionList)[at]->Name(); });
    if (added) {
        // The next free number is the index's size, so case keys are numbered densely from 0. For
        // example, "GetData" and "GETDATA" become two records that share one CaseKeyId.
        const uint32_t caseKeyId = static_cast<uint32_t>(
            FindOrInsert(caseKeyIndex_, NameCaseKey(name), caseKeyIndex_.size()).first);
        FunctionList->push_back(std::make_unique<TAnFunction>(std::string(name), caseKeyId));
    }
    // The place is the record's position in FunctionList; entries are only ever appended, so a
    // place stays valid until FreeAnalysisLists.
    return place;
}

namespace {

// Keys of the entry indexes: the callee's number and the caller's, or the
// callee's number and the number of the caller's case-folded name.
uint64_t PairKey(uint32_t callee, uint32_t caller) { return (uint64_t{callee} << 32) | caller; }
// Uses the caller's CaseKeyId instead of its place, so callers that differ only in case land on
// one entry of the callee's Callers.
uint64_t CallerKey(uint32_t callee, const TAnFunction& caller) { return (uint64_t{callee} << 32) | caller.CaseKeyId; }

}  // namespace

void Analyzer::FunctionCallStarted(std::string_view name, std::string_view callerName, TraceTime startTime,
                                   uint8_t level) {
    // Queued calls are applied first, so the records see every call in trace order.
    ApplyQueuedCalls();
    const auto callee = static_cast<uint32_t>(FindOrAddFunction(name));
    const uint32_t caller = callerName.empty() ? kNoFunction : static_cast<uint32_t>(FindOrAddFunction(callerName));
    ApplyCall({startTime, callee, caller, level, false}, true);
    // The listener is told after the record has changed.
    if (listener_) listener_->CallStarted(callee, level);
}

void Analyzer::FunctionCallReturned(std::string_view name, std::string_view callerName, TraceTime returnTime,
                                    uint8_t level) {
    ApplyQueuedCalls();
    const auto callee = static_cast<uint32_t>(FindOrAddFunction(name));
    const uint32_t caller = callerName.empty() ? kNoFunction : static_cast<uint32_t>(FindOrAddFunction(callerName));
    ApplyCall({returnTime, callee, caller, level, true}, true);
    if (listener_) listener_->CallReturned(callee, level);
}

void Analyzer::QueueCallStarted(uint32_t callee, uint32_t caller, TraceTime startTime, uint8_t level) {
    Queue({startTime, callee, caller, level, false});
    // Here the listener is told before the call is applied to the record.
    if (listener_) listener_->CallStarted(callee, level);
}

void Analyzer::QueueCallReturned(uint32_t callee, uint32_t caller, TraceTime returnTime, uint8_t level) {
    Queue({returnTime, callee, caller, level, true});
    if (listener_) listener_->CallReturned(callee, level);
}

// A call waits kCallLag calls; its pair's entries are fetched meanwhile (the
// caller's place in the callee's list is looked up when the pair is new).
void Analyzer::Queue(const QueuedCall& call) {
    // The queue is a ring of kCallLag slots. When it is full, the oldest call is applied before
    // its slot is reused. For example, the 17th call first applies slot 0 and then writes to slot
    // 16 % 16 = 0.
    if (queuedCalls_ - appliedCalls_ == kCallLag) ApplyCall(queue_[appliedCalls_++ % kCallLag], false);
    queue_[queuedCalls_++ % kCallLag] = call;
    PrefetchLine(&Function(call.callee));
    if (call.caller == kNoFunction) return;
    pairIndex_.Prefetch(PairKey(call.callee, call.caller));
    // Only a start touches the callee's Callers, so a return has no caller entry to fetch.
    if (!call.returned) callerIndex_.Prefetch(CallerKey(call.callee, Function(call.caller)));
}

void Analyzer::ApplyQueuedCalls() {
    while (appliedCalls_ < queuedCalls_) ApplyCall(queue_[appliedCalls_++ % kCallLag], false);
    if (countsUnsettled_) SettleCounts();
}

void Analyzer::ApplyCall(const QueuedCall& call, bool direct) {
    TAnFunction& callee = Function(call.callee);
    if (!call.returned) {
        callee.RecordStart(call.time, call.level);
        if (call.caller == kNoFunction) return;
        TAnFunction& caller = Function(call.caller);
        // A new pair's entry starts zeroed, with both places set to kNoPlace.
        PairCounts& pair = *pairIndex_.Entry(PairKey(call.callee, call.caller), PairCounts{}).first;
        if (pair.callerPlace == PairCounts::kNoPlace) {
            // Callers are told apart without regard to case: spellings share a place.
            const auto next = static_cast<uint32_t>(callee.Callers.size());
            // Returning `next` means no case-equal caller was known yet, and AddCaller then
            // appends at exactly that index.
            pair.callerPlace = callerIndex_.FindOrInsert(CallerKey(call.callee, caller), next).first;
            if (pair.callerPlace == next) callee.AddCaller(caller);
        }
        ++pair.calls;
        if (direct) {
            // The list and the pair both count the call; SettleCounts zeroes the lists and
            // rebuilds them from the pairs, so nothing is counted twice.
            ++callee.CallerCounts[pair.callerPlace];
        } else {
            countsUnsettled_ = true;
        }
        // The caller's next sub-call return measures from this start.
        caller.RecordSubCallStart(call.time);
        return;
    }
    callee.RecordReturn(call.time, call.level);
    if (call.caller == kNoFunction) return;
    TAnFunction& caller = Function(call.caller);
    int64_t duration = 0;
    // A return with no measurable sub-call time, or a callee with an empty name, leaves SubCalls
    // untouched.
    if (!caller.RecordSubCallTime(call.time, duration) || callee.Name().empty()) return;
    // Sub-calls are told apart by their exact name, as the records are.
    PairCounts& pair = *pairIndex_.Entry(PairKey(call.callee, call.caller), PairCounts{}).first;
    if (pair.subCallPlace == PairCounts::kNoPlace) {
        pair.subCallPlace = static_cast<uint32_t>(caller.SubCalls.size());
        caller.SubCalls.push_back(TSubCallInfo{callee.Name(), 0, 0});
    }
    ++pair.returns;
    pair.time += duration;
    if (direct) {
        // Totals are assigned rather than incremented, so direct updates and SettleCounts give the
        // same result.
        caller.SubCalls[pair.subCallPlace].Calls = pair.returns;
        caller.SubCalls[pair.subCallPlace].Time = pair.time;
    } else {
        countsUnsettled_ = true;
    }
}

// The lists get the counts the pairs hold; spellings of a caller that differ
// only in case add up in one entry.
void Analyzer::SettleCounts() {
    for (const std::unique_ptr<TAnFunction>& function : *FunctionList) {
        // Counts are zeroed and then summed, because pairs whose callers differ only in case share
        // one caller place.
        std::fill(function->CallerCounts.begin(), function->CallerCounts.end(), 0);
    }
    pairIndex_.ForEach([this](uint64_t key, const PairCounts& pair) {
        TAnFunction& callee = Function(static_cast<size_t>(key >> 32));
        TAnFunction& caller = Function(static_cast<size_t>(key & UINT32_MAX));
        if (pair.callerPlace != PairCounts::kNoPlace) callee.CallerCounts[pair.callerPlace] += pair.calls;
        if (pair.subCallPlace != PairCounts::kNoPlace) {
            // Each exact pair owns its own SubCalls entry, so these values are assigned rather
            // than added.
            caller.SubCalls[pair.subCallPlace].Calls = pair.returns;
            caller.SubCalls[pair.subCallPlace].Time = pair.time;
        }
    });
    countsUnsettled_ = false;
}

std::string Analyzer::BuildFunctionsReport(const ExtraSettings& settings, double totalTraceSeconds) {
    std::string summary;
    // This sink never stops the writing, so the whole report is collected.
    WriteFunctionsReport(settings, totalTraceSeconds, [&summary](std::string_view piece) {
        summary.append(piece);
        return true;
    });
    return summary;
}

bool Analyzer::WriteFunctionsReport(const ExtraSettings& settings, double totalTraceSeconds, const ReportSink& put) {
    // The records are complete only after the queue is drained and the counts are settled.
    ApplyQueuedCalls();
    if (!FunctionList) return true;
    std::string noImpact;
    for (const std::unique_ptr<TAnFunction>& function : *FunctionList) {
        // ReportBlock sets NoImpact, which NoImpactLine reads on the next line, so the two calls
        // must stay in this order.
        const std::string block = function->ReportBlock(settings, totalTraceSeconds);
        if (!block.empty() && !put(block)) return false;
        noImpact += function->NoImpactLine(settings);
    }
    if (noImpact.empty()) return true;
    // This is the heading, a line of 44 '=' characters, and then the collected entries; writing
    // stops at the first piece the sink refuses.
    return put("\r\n\r\nList of functions with no performance impact\r\n") && put(std::string(44, '=')) &&
           put(noImpact);
}

void Analyzer::FreeAnalysisLists() {
    FunctionList.reset();
    functionIndex_.Clear();
    // A fresh index restarts CaseKeyId numbering at 0 for the next run.
    caseKeyIndex_ = {};
    pairIndex_.Clear();
    callerIndex_.Clear();
    // Resetting the counters drops any calls still waiting in the queue.
    queuedCalls_ = appliedCalls_ = 0;
    countsUnsettled_ = false;
    SqlList.reset();
    sqlIndex_.Clear();
    spellingIndex_ = {};
    spellingsSeen_.Clear();
    lastSpellingName_.clear();
    Pending = PendingStatement{};
}
