#include "analysis/HotSpots.h"

#include <algorithm>

#include "base/Compiler.h"

namespace {

// Keeps the `limit` longest items; among items of equal length the earlier
// line stays. `kept` is a heap whose front is the first to go.
template <class Item, class LineOf>
void KeepLongest(std::vector<Item>& kept, size_t limit, const Item& item, LineOf lineOf) {
    const auto better = [&lineOf](const Item& a, const Item& b) {
        if (a.durationMs != b.durationMs) return a.durationMs > b.durationMs;
        return lineOf(a) < lineOf(b);
    };
    if (kept.size() < limit) {
        kept.push_back(item);
        std::push_heap(kept.begin(), kept.end(), better);
    } else if (!kept.empty() && better(item, kept.front())) {
        std::pop_heap(kept.begin(), kept.end(), better);
        kept.back() = item;
        std::push_heap(kept.begin(), kept.end(), better);
    }
}

template <class Item, class LineOf>
std::vector<Item> LongestFirst(std::vector<Item> kept, LineOf lineOf) {
    std::sort(kept.begin(), kept.end(), [&lineOf](const Item& a, const Item& b) {
        if (a.durationMs != b.durationMs) return a.durationMs > b.durationMs;
        return lineOf(a) < lineOf(b);
    });
    return kept;
}

constexpr uint64_t PairKey(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }

// The path of no call, above every outermost call: all functions.
constexpr uint64_t kAllFunctions = 0x5349465445524f4eull;

}  // namespace

HotSpotRecorder::HotSpotRecorder(size_t maxPaths) : maxPaths_(maxPaths) {}

// A path is a chain of functions from an outermost call down; it is named by
// a 64-bit hash of the chain (two chains sharing a name are too unlikely to
// matter among the paths a trace can have).
uint64_t HotSpotRecorder::PathOf(uint64_t callerPath, uint32_t function) {
    uint64_t z = callerPath ^ (uint64_t{function} * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Neither the table's empty key nor the name of all functions.
    return z == ~uint64_t{0} || z == kAllFunctions ? z - 2 : z;
}

// A step back of more than half a day is the clock passing midnight; a
// smaller one (a line written late) leaves the clock where it is.
inline void HotSpotRecorder::Advance(int32_t stamp) {
    constexpr int32_t kDayMs = 86'400'000;
    int32_t step = stamp - clockOfDay_;
    if (step < -kDayMs / 2) step += kDayMs;
    if (step < 0) return;
    const int32_t fromOfDay = clockOfDay_;
    const int64_t fromLine = clockLine_;
    clock_ += step;
    clockOfDay_ = stamp;
    clockLine_ = line_;
    if (step > shortestWaitKept_) NoteWait(step, fromOfDay, fromLine);
}

void HotSpotRecorder::Line(std::string_view line, int64_t number, int64_t offset) {
    line_ = number;
    offset_ = offset;
    if (line.size() < 15) return;
    // Most lines are stamped within the clock's second: their milliseconds tell.
    const uint64_t second = StampBytes(line, 7, 8);
    if (second != clockSecond_) return NewSecond(line, second);
    Advance(clockSecondMs_ + StampMilliseconds(line));
}

SIFTERON_NEVER_INLINE void HotSpotRecorder::NewSecond(std::string_view line, uint64_t second) {
    const int32_t stamp = StampOfDayMs(line);
    if (stamp < 0) return;
    if (!stamped_) {
        FirstStamp(stamp);
    } else {
        Advance(stamp);
    }
    if (clockLine_ != line_) return;
    clockSecond_ = second;
    clockSecondMs_ = stamp - StampMilliseconds(line);
}

void HotSpotRecorder::FirstStamp(int32_t stamp) {
    stamped_ = true;
    clockOfDay_ = firstOfDay_ = stamp;
    clockLine_ = line_;
}

void HotSpotRecorder::NoteWait(int32_t step, int32_t fromOfDay, int64_t fromLine) {
    const HotSpotWait wait{step, fromOfDay, fromLine, line_, offset_};
    KeepLongest(waits_, kLongestWaits, wait, [](const HotSpotWait& w) { return w.toLine; });
    if (waits_.size() == kLongestWaits) shortestWaitKept_ = waits_.front().durationMs;
}

void HotSpotRecorder::QueueUpdate(const PathUpdate& update) {
    if (queuedUpdates_ - appliedUpdates_ == kUpdateLag) ApplyUpdate(updates_[appliedUpdates_++ % kUpdateLag]);
    updates_[queuedUpdates_++ % kUpdateLag] = update;
    paths_.Prefetch(update.path);
}

// A path enters the table with the first of its calls that returned (or is
// known never to return), or not at all once the table holds the most it
// may; a path whose caller's path is not kept is not shown either.
void HotSpotRecorder::ApplyUpdate(const PathUpdate& update) {
    if (pathCount_ >= maxPaths_ && !paths_.Find(update.path)) {
        pathsLeftOut_ = true;
        return;
    }
    const auto [counts, added] = paths_.Entry(update.path, PathCounts{update.parent, update.function});
    if (added) ++pathCount_;
    ++counts->calls;
    counts->total += update.total;
    counts->self += update.self;
}

void HotSpotRecorder::CallStarted(uint32_t function, int level) {
    // A call at a level still open means the calls from there on never returned.
    size_t keep = stack_.size();
    while (keep > 0 && stack_[keep - 1].level >= level) --keep;
    DropAbove(keep);

    FunctionStats& stats = Function(function);
    ++stats.calls;
    ++stats.open;
    stats.deepestLevel = std::max(stats.deepestLevel, level);
    const uint64_t caller = stack_.empty() ? kAllFunctions : stack_.back().path;
    const uint64_t path = PathOf(caller, function);
    stack_.push_back({function, level, path, caller, clock_, 0, line_, offset_, clockOfDay_});
    deepestStack_ = std::max(deepestStack_, static_cast<int>(stack_.size()));
}

void HotSpotRecorder::CallReturned(uint32_t, int level) {
    // The return closes the open call at its level, whatever name it gives.
    size_t at = stack_.size();
    while (at > 0 && stack_[at - 1].level > level) --at;
    if (at == 0 || stack_[at - 1].level != level) return;
    DropAbove(at);
    const Frame frame = stack_.back();
    stack_.pop_back();
    Close(frame);
}

void HotSpotRecorder::DropAbove(size_t keep) {
    while (stack_.size() > keep) {
        const Frame frame = stack_.back();
        stack_.pop_back();
        Drop(frame);
    }
}

// A call that never returned has no time of its own; the time of the calls
// it made that did return is handed to its caller, so that it is not counted
// as the caller's own.
void HotSpotRecorder::Drop(const Frame& frame) {
    --functions_[frame.function].open;
    QueueUpdate({frame.path, frame.callerPath, frame.function, 0, 0});
    if (!stack_.empty()) stack_.back().below += frame.below;
}

void HotSpotRecorder::Close(const Frame& frame) {
    const int64_t elapsed = clock_ - frame.start;
    const int64_t self = elapsed - frame.below;
    FunctionStats& stats = functions_[frame.function];
    if (stats.returned == 0 || elapsed < stats.min) stats.min = elapsed;
    if (stats.returned == 0 || elapsed > stats.max) stats.max = elapsed;
    ++stats.returned;
    stats.returnedMs += elapsed;
    stats.self += self;
    if (--stats.open == 0) stats.total += elapsed;
    functionsMs_ += self;
    QueueUpdate({frame.path, frame.callerPath, frame.function, elapsed, self});

    const uint32_t caller = stack_.empty() ? Analyzer::kNoFunction : stack_.back().function;
    if (!stack_.empty()) stack_.back().below += elapsed;
    if (slowest_.size() < kSlowestCalls || elapsed > slowest_.front().durationMs) {
        const SlowCall call{elapsed, frame.startOfDayMs, frame.function, caller, frame.line, frame.offset};
        KeepLongest(slowest_, kSlowestCalls, call, [](const SlowCall& c) { return c.line; });
    }
}

void HotSpotRecorder::StatementExecuted(uint32_t statement, int64_t ms, bool timed, bool fetched) {
    if (statement >= statements_.size()) statements_.resize(size_t{statement} + 1);
    StatementStats& stats = statements_[statement];
    ++stats.executions;
    ++(fetched ? stats.fetched : stats.notFound);
    const uint32_t caller = stack_.empty() ? Analyzer::kNoFunction : stack_.back().function;
    if (callerPairs_.Entry(PairKey(statement, caller), Seen{}).second) stats.callers.push_back(caller);
    if (!timed) return;
    if (stats.timed == 0 || ms < stats.min) stats.min = ms;
    if (stats.timed == 0 || ms > stats.max) stats.max = ms;
    ++stats.timed;
    stats.total += ms;
    statementsMs_ += ms;
    if (caller != Analyzer::kNoFunction) Function(caller).statementMs += ms;
}

HotSpotReport HotSpotRecorder::Report(const Analyzer& analyzer) {
    // The calls still open count on their paths too.
    for (const Frame& frame : stack_) QueueUpdate({frame.path, frame.callerPath, frame.function, 0, 0});
    stack_.clear();
    while (appliedUpdates_ < queuedUpdates_) ApplyUpdate(updates_[appliedUpdates_++ % kUpdateLag]);
    const auto nameOf = [&analyzer](uint32_t function) { return NameOf(analyzer, function); };
    HotSpotReport report;
    HotSpotOverview& overview = report.overview;
    overview.stamped = stamped_;
    overview.firstOfDayMs = firstOfDay_;
    overview.lastOfDayMs = clockOfDay_;
    overview.spanMs = clock_;
    overview.functionsMs = functionsMs_;
    overview.statementsMs = statementsMs_;
    overview.deepestStack = deepestStack_;
    overview.pathsLeftOut = pathsLeftOut_;

    for (uint32_t id = 0; id < functions_.size(); ++id) {
        const FunctionStats& f = functions_[id];
        if (f.calls == 0) continue;
        report.functions.push_back({nameOf(id), f.calls, f.returned, f.total, f.self, f.returnedMs, f.min, f.max,
                                    f.statementMs, f.deepestLevel});
        overview.calls += f.calls;
        overview.returnedCalls += f.returned;
    }
    overview.distinctFunctions = static_cast<int64_t>(report.functions.size());
    std::stable_sort(report.functions.begin(), report.functions.end(),
                     [](const HotSpotFunction& a, const HotSpotFunction& b) {
                         if (a.selfMs != b.selfMs) return a.selfMs > b.selfMs;
                         return a.totalMs > b.totalMs;
                     });

    for (uint32_t place = 0; place < statements_.size(); ++place) {
        const StatementStats& s = statements_[place];
        if (s.executions == 0) continue;
        HotSpotStatement& row = report.statements.emplace_back();
        row.key = (*analyzer.SqlList)[place]->Statement;
        row.executions = s.executions;
        row.timed = s.timed;
        row.totalMs = s.total;
        row.minMs = s.min;
        row.maxMs = s.max;
        row.fetched = s.fetched;
        row.notFound = s.notFound;
        for (const uint32_t caller : s.callers) row.callers.push_back(nameOf(caller));
        overview.executions += s.executions;
    }
    overview.distinctStatements = static_cast<int64_t>(report.statements.size());
    std::stable_sort(report.statements.begin(), report.statements.end(),
                     [](const HotSpotStatement& a, const HotSpotStatement& b) { return a.totalMs > b.totalMs; });

    for (const SlowCall& c : LongestFirst(slowest_, [](const SlowCall& call) { return call.line; })) {
        report.slowestCalls.push_back({c.durationMs, c.startOfDayMs, nameOf(c.function), nameOf(c.caller), c.line,
                                       c.offset});
    }
    report.waits = LongestFirst(waits_, [](const HotSpotWait& w) { return w.toLine; });

    report.paths = PathsInOrder(analyzer);
    return report;
}

std::string_view HotSpotRecorder::NameOf(const Analyzer& analyzer, uint32_t function) {
    if (function == Analyzer::kNoFunction || !analyzer.FunctionList) return {};
    return (*analyzer.FunctionList)[function]->Name();
}

// The kept paths, each after its caller's: the first stands for all
// functions, with the time spent in any; the rest follow level by level, each
// level by its callers' order and then by the functions' first sight in the
// trace, whatever the table's order.
std::vector<HotSpotPath> HotSpotRecorder::PathsInOrder(const Analyzer& analyzer) {
    std::vector<HotSpotPath> paths;
    constexpr uint32_t kNone = UINT32_MAX;
    struct Entry {
        PathCounts counts;
        uint32_t caller;  // the caller's entry; kNone for all functions
        int depth;        // 0: not known yet; -1: its caller is not kept
        uint32_t place;
    };
    std::vector<Entry> entries;
    entries.reserve(pathCount_);
    std::vector<std::pair<uint64_t, uint32_t>> byPath, byCaller;  // (path or its caller's, entry)
    paths_.ForEach([&](uint64_t path, const PathCounts& counts) {
        const auto entry = static_cast<uint32_t>(entries.size());
        byPath.emplace_back(path, entry);
        if (counts.parent != kAllFunctions) byCaller.emplace_back(counts.parent, entry);
        entries.push_back({counts, kNone, 0, 0});
    });
    std::sort(byPath.begin(), byPath.end());
    std::sort(byCaller.begin(), byCaller.end());
    auto path = byPath.begin();
    for (const auto& [caller, entry] : byCaller) {
        while (path != byPath.end() && path->first < caller) ++path;
        if (path != byPath.end() && path->first == caller) {
            entries[entry].caller = path->second;
        } else {
            entries[entry].depth = -1;
        }
    }
    // Depths from the outermost calls down; a path whose caller is not kept
    // (left out beyond the limit) is not kept either.
    int deepest = 0;
    std::vector<uint32_t> chain;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t at = i;
        while (entries[at].depth == 0 && entries[at].caller != kNone && chain.size() <= entries.size()) {
            chain.push_back(at);
            at = entries[at].caller;
        }
        if (entries[at].depth == 0) entries[at].depth = entries[at].caller == kNone ? 1 : -1;
        int depth = entries[at].depth;
        for (; !chain.empty(); chain.pop_back()) {
            depth = depth < 0 ? -1 : depth + 1;
            entries[chain.back()].depth = depth;
        }
        deepest = std::max(deepest, entries[i].depth);
    }
    std::vector<std::vector<uint32_t>> levels(static_cast<size_t>(deepest) + 1);
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].depth > 0) levels[static_cast<size_t>(entries[i].depth)].push_back(i);
    paths.push_back({HotSpotPath::kNoParent, {}, 0, functionsMs_, 0});
    const auto callerPlace = [&entries](const Entry& entry) {
        return entry.caller == kNone ? 0 : entries[entry.caller].place;
    };
    for (std::vector<uint32_t>& level : levels) {
        std::sort(level.begin(), level.end(), [&](uint32_t a, uint32_t b) {
            const uint32_t pa = callerPlace(entries[a]), pb = callerPlace(entries[b]);
            if (pa != pb) return pa < pb;
            return entries[a].counts.function < entries[b].counts.function;
        });
        for (const uint32_t i : level) {
            Entry& entry = entries[i];
            entry.place = static_cast<uint32_t>(paths.size());
            const PathCounts& counts = entry.counts;
            paths.push_back({callerPlace(entry), NameOf(analyzer, counts.function), counts.calls, counts.total, counts.self});
        }
    }
    return paths;
}
