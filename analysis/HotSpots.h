// The hot-spot analysis: where the time of a trace went, measured on a real
// call stack. It listens to the analyses (every call, return and statement
// execution as the pass reads it) and sees every line for its time stamp.
//
// Times run on one clock: the latest time stamp read so far, carried across
// midnight. A stamp earlier than the clock (another thread's line written
// late) does not move it back, so every call lies within its caller and no
// self time comes out negative; on a trace whose stamps only go forward, a
// call's time is exactly the difference of its two stamps, as the functions
// report measures it.
//
// A return closes the open call at its level; calls above it that never
// returned are dropped, as are calls still open at the end (they are counted,
// but have no time). A function's total time counts a call made while the
// same function is already open (recursion, or a circle through others)
// only once, at the outermost frame; self time is each frame's time less the
// time of the calls it made, so the self times of all frames add up to the
// time spent in functions.
//
// Memory grows with the distinct functions, statement keys and call paths,
// never with the length of the trace; call paths met once the table of paths
// is full are left out of the call tree (their time stays in their callers').
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "analysis/AnalyzerClasses.h"
#include "base/FlatIndex.h"

// A line's stamp, read as ParseTraceTime reads it: hh:mm:ss at indices 7 to
// 14 (the colons are not looked at), the milliseconds at 16 to 18 (0 when
// the line is shorter or they are no number). These run on every line, so
// they read the fields eight and four bytes at a time.

// `count` (up to 8) bytes of the line from `from` as one number, the first
// byte lowest.
inline uint64_t StampBytes(std::string_view line, size_t from, size_t count) {
    uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, line.data() + from, count);
    } else {
        for (size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(line[from + i]);
    }
    return value;
}

// Whether the bytes of `value` under `mask` are all digits.
inline bool StampDigits(uint64_t value, uint64_t mask) {
    const uint64_t high = 0xF0F0F0F0F0F0F0F0ull & mask, zeros = 0x3030303030303030ull & mask;
    return (value & high) == zeros && ((value + (0x0606060606060606ull & mask)) & high) == zeros;
}

// The milliseconds of a stamp; the line has 15 characters at least.
inline int32_t StampMilliseconds(std::string_view line) {
    if (line.size() < 19) return 0;
    const uint64_t fraction = StampBytes(line, 15, 4);  // ".mmm"
    if (!StampDigits(fraction, 0xFFFFFF00ull)) return 0;
    return static_cast<int32_t>(((fraction >> 8) & 0xF) * 100 + ((fraction >> 16) & 0xF) * 10 + ((fraction >> 24) & 0xF));
}

// The time of day of a line's stamp in milliseconds; -1 when it has none.
inline int32_t StampOfDayMs(std::string_view line) {
    if (line.size() < 15) return -1;
    constexpr uint64_t kClockDigits = 0xFFFF00FFFF00FFFFull;  // hh:mm:ss without the colons
    const uint64_t clock = StampBytes(line, 7, 8);
    if (!StampDigits(clock, kClockDigits)) return -1;
    const uint64_t values = clock & 0x0F0F0F0F0F0F0F0Full & kClockDigits;
    const uint64_t pairs = values * 10 + (values >> 8);  // each two-digit field in its first byte
    const auto hours = static_cast<uint32_t>(pairs & 0xFF);
    const auto minutes = static_cast<uint32_t>((pairs >> 24) & 0xFF);
    const auto seconds = static_cast<uint32_t>((pairs >> 48) & 0xFF);
    if (hours >= 24 || minutes >= 60 || seconds >= 60) return -1;
    return static_cast<int32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000) + StampMilliseconds(line);
}

struct HotSpotFunction {
    std::string_view name;
    int64_t calls = 0;        // calls started, as the functions report counts them
    int64_t returned = 0;     // calls that returned: only these have a time
    int64_t totalMs = 0;      // inclusive, a call within an open call of itself left out
    int64_t selfMs = 0;       // less the calls it made
    int64_t returnedMs = 0;   // the times of its returned calls, each on its own
    int64_t minMs = 0;        // of one returned call
    int64_t maxMs = 0;
    int64_t statementMs = 0;  // statements it ran itself
    int deepestLevel = 0;
};

struct HotSpotStatement {
    std::string_view key;  // as the SQL report keys it
    int64_t executions = 0;
    int64_t timed = 0;     // executions with both stamps: only these have a time
    int64_t totalMs = 0;
    int64_t minMs = 0;
    int64_t maxMs = 0;
    int64_t fetched = 0;
    int64_t notFound = 0;
    // The functions that ran it, in the order first seen; an empty name
    // stands for statements run outside any function.
    std::vector<std::string_view> callers;
};

struct HotSpotCall {
    int64_t durationMs = 0;
    int32_t startOfDayMs = 0;
    std::string_view function;
    std::string_view caller;  // empty at the outermost level
    int64_t line = 0;         // 0-based number of the call line, as the pass counts lines
    int64_t offset = 0;       // its byte offset in the trace
};

// A stretch of the trace in which the clock did not move: the client sat
// idle or waited for the server.
struct HotSpotWait {
    int64_t durationMs = 0;
    int32_t fromOfDayMs = 0;
    int64_t fromLine = 0;  // the stamped line before the wait
    int64_t toLine = 0;    // the stamped line that ends it
    int64_t toOffset = 0;
};

// One call path: the calls of a function made along the same chain of
// callers, added up.
struct HotSpotPath {
    static constexpr uint32_t kNoParent = UINT32_MAX;
    uint32_t parent = kNoParent;  // an earlier entry; kNoParent for the first, which stands for all functions
    std::string_view name;
    int64_t calls = 0;
    int64_t totalMs = 0;
    int64_t selfMs = 0;
};

struct HotSpotOverview {
    bool stamped = false;      // any stamp read at all
    int32_t firstOfDayMs = 0;  // the first stamp
    int32_t lastOfDayMs = 0;   // the latest
    int64_t spanMs = 0;        // how far the clock ran
    int64_t calls = 0;
    int64_t returnedCalls = 0;
    int64_t distinctFunctions = 0;  // functions called at least once
    int64_t executions = 0;
    int64_t distinctStatements = 0;
    int64_t functionsMs = 0;   // time spent in functions: the self times added up
    int64_t statementsMs = 0;  // the executions' times added up
    int deepestStack = 0;      // most calls open at once
    bool pathsLeftOut = false;  // call paths beyond the limit were left out
};

struct HotSpotReport {
    HotSpotOverview overview;
    std::vector<HotSpotFunction> functions;    // by self time, longest first
    std::vector<HotSpotStatement> statements;  // by total time, longest first
    std::vector<HotSpotCall> slowestCalls;     // longest first
    std::vector<HotSpotWait> waits;            // longest first
    std::vector<HotSpotPath> paths;            // a parent before its children
};

class HotSpotRecorder final : public AnalysisListener {
public:
    static constexpr size_t kSlowestCalls = 50;
    static constexpr size_t kLongestWaits = 20;
    static constexpr size_t kMaxPaths = 16'384;

    explicit HotSpotRecorder(size_t maxPaths = kMaxPaths);

    // Every line of the trace, before the analyses see it, with its 0-based
    // number and byte offset. Not inline: in the pass's loop it slowed the
    // loop down, with the page and without.
    void Line(std::string_view line, int64_t number, int64_t offset);

    void CallStarted(uint32_t function, int level) override;
    void CallReturned(uint32_t function, int level) override;
    void StatementExecuted(uint32_t statement, int64_t ms, bool timed, bool fetched) override;

    // The results, once, at the end of the pass, naming functions and
    // statements from the analysis's tables: the names stay valid while those
    // tables do.
    HotSpotReport Report(const Analyzer& analyzer);

private:
    struct Frame {
        uint32_t function;
        int32_t level;
        uint64_t path;        // see PathOf
        uint64_t callerPath;
        int64_t start;  // on the clock
        int64_t below;  // time of the calls it made that returned
        int64_t line;
        int64_t offset;
        int32_t startOfDayMs;
    };
    struct FunctionStats {
        int64_t calls = 0;
        int64_t returned = 0;
        int64_t total = 0;
        int64_t self = 0;
        int64_t returnedMs = 0;
        int64_t min = 0;
        int64_t max = 0;
        int64_t statementMs = 0;
        int32_t open = 0;  // its frames on the stack
        int32_t deepestLevel = 0;
    };
    struct StatementStats {
        int64_t executions = 0;
        int64_t timed = 0;
        int64_t total = 0;
        int64_t min = 0;
        int64_t max = 0;
        int64_t fetched = 0;
        int64_t notFound = 0;
        std::vector<uint32_t> callers;  // functions, Analyzer::kNoFunction outside any
    };
    struct PathCounts {
        uint64_t parent = 0;
        uint32_t function = 0;
        uint32_t calls = 0;
        int64_t total = 0;
        int64_t self = 0;
    };
    // What a call adds to its path once it has returned (or is known never
    // to return), applied a few calls later.
    struct PathUpdate {
        uint64_t path;
        uint64_t parent;
        uint32_t function;
        int64_t total;
        int64_t self;
    };
    struct SlowCall {
        int64_t durationMs;
        int32_t startOfDayMs;
        uint32_t function;
        uint32_t caller;  // Analyzer::kNoFunction at the outermost level
        int64_t line;
        int64_t offset;
    };
    struct Seen {};
    static constexpr size_t kUpdateLag = 16;

    static uint64_t PathOf(uint64_t callerPath, uint32_t function);
    static std::string_view NameOf(const Analyzer& analyzer, uint32_t function);
    std::vector<HotSpotPath> PathsInOrder(const Analyzer& analyzer);
    void NewSecond(std::string_view line, uint64_t second);
    void Advance(int32_t stamp);
    void FirstStamp(int32_t stamp);
    void NoteWait(int32_t step, int32_t fromOfDay, int64_t fromLine);
    FunctionStats& Function(uint32_t function) {
        if (function >= functions_.size()) functions_.resize(size_t{function} + 1);
        return functions_[function];
    }
    void QueueUpdate(const PathUpdate& update);
    void ApplyUpdate(const PathUpdate& update);
    void Close(const Frame& frame);
    void Drop(const Frame& frame);
    void DropAbove(size_t keep);

    const size_t maxPaths_;
    // The clock: the latest stamp read, and where it was read.
    bool stamped_ = false;
    int64_t clock_ = 0;
    int32_t clockOfDay_ = 0;
    int32_t firstOfDay_ = 0;
    int64_t clockLine_ = 0;
    uint64_t clockSecond_ = 0;  // hh:mm:ss of its line as bytes; no line holds eight zero bytes
    int32_t clockSecondMs_ = 0;  // the time of day of that second
    int64_t shortestWaitKept_ = 0;  // a wait must be longer: no time, then the shortest of a full waits_
    // The line being read.
    int64_t line_ = 0;
    int64_t offset_ = 0;

    std::vector<Frame> stack_;
    std::vector<FunctionStats> functions_;    // by place in FunctionList
    std::vector<StatementStats> statements_;  // by place in SqlList
    // The call paths. A path is named by a hash of its chain of functions,
    // so that a call knows its path without looking anything up; the table
    // is large on traces with many paths, so what a call adds to it, once,
    // when it returns, waits a few calls while its entry is fetched.
    FlatIndex<PathCounts> paths_;
    size_t pathCount_ = 0;
    std::array<PathUpdate, kUpdateLag> updates_{};
    size_t queuedUpdates_ = 0;
    size_t appliedUpdates_ = 0;
    FlatIndex<Seen> callerPairs_;  // (statement, function) pairs met
    int64_t functionsMs_ = 0;
    int64_t statementsMs_ = 0;
    int deepestStack_ = 0;
    bool pathsLeftOut_ = false;
    // The longest calls and waits so far, as heaps with the shortest in front.
    std::vector<SlowCall> slowest_;
    std::vector<HotSpotWait> waits_;
};
