// The analyses of one run: every business function with its calls, levels,
// times, callers and callees, and every SQL SELECT statement reduced to a key
// with its executions, times, fetch results and callers. The pass feeds them
// line by line; the reports are built from them at the end of the pass.
//
// Times are kept as whole milliseconds: trace stamps hold whole milliseconds,
// so sums stay exact and the "at least 5 seconds" tests see exact values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/ExtraSettings.h"
#include "optimize/Bytes.h"
#include "optimize/TraceGrammar.h"

// A statement line holds "SELECT " (and " FROM "); its execution ends at a
// line holding one of the two fetch results.
inline constexpr std::string_view kSqlSelectMarker = "SELECT ";
inline constexpr std::string_view kFetchedMarker = "Fetched the record";
inline constexpr std::string_view kNoMoreDataMarker = "No More Data found";

// Asks the processor to fetch the cache line at `address` ahead of its use.
// The 32-bit Windows build also runs on processors without SSE, for which
// the compiler's prefetch compiles to nothing: there the processor is asked
// once whether it has SSE's prefetch.
#if defined(__i386__) && !defined(__SSE__)
void PrefetchLine(const void* address);
#else
inline void PrefetchLine(const void* address) { __builtin_prefetch(address); }
#endif

// An index from a name to its place in a list. Lookups take a string_view,
// so that a name already present costs no allocation.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

// The place of `name` in the list, adding `next` for it when it is new.
// Returns the place and whether it was added.
std::pair<size_t, bool> FindOrInsert(NameIndex& index, std::string_view name, size_t next);

// Places of texts that the list the index serves holds itself (function
// names, statement keys): a flat table of each text's hash and place, so that
// a lookup costs one hash of the text and, where the hashes agree, one
// comparison, and the texts are not kept twice. `textAt(place)` gives the
// text at a place of the list.
class TextIndex {
public:
    template <class TextAt>
    std::pair<uint32_t, bool> FindOrInsert(std::string_view text, uint32_t next, const TextAt& textAt) {
        if (4 * (used_ + 1) > 3 * slots_.size()) Grow();  // as FlatIndex below
        const uint32_t hash = Hash(text);
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(hash);; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.place == kFree) {
                slot = {hash, next};
                ++used_;
                return {next, true};
            }
            if (slot.hash == hash && SameText(textAt(slot.place), text)) return {slot.place, false};
        }
    }
    // The place of text, or kFree when it is not in the index.
    template <class TextAt>
    uint32_t Find(std::string_view text, const TextAt& textAt) const {
        if (slots_.empty()) return kFree;
        const uint32_t hash = Hash(text);
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(hash);; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.place == kFree) return kFree;
            if (slot.hash == hash && SameText(textAt(slot.place), text)) return slot.place;
        }
    }
    void Clear();

    static constexpr uint32_t kFree = UINT32_MAX;

private:
    struct Slot {
        uint32_t hash = 0;  // 8-byte slots; texts with equal hashes are compared
        uint32_t place = kFree;
    };
    static uint32_t Hash(std::string_view text);
    size_t Home(uint32_t hash) const { return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;  // 64 - log2 of the slot count
};

// Values by a 64-bit key made of numbers of functions: one flat table for all
// functions, so that a lookup costs one probe into contiguous memory instead
// of a walk through many small node-based maps.
template <class Value>
class FlatIndex {
public:
    // The value stored for key, or `initial` stored for it when it is new,
    // and whether it is new. The value may be changed through the pointer
    // until the next insertion.
    std::pair<Value*, bool> Entry(uint64_t key, const Value& initial) {
        // Three quarters full at most: these tables are much of what the
        // reports keep, and a fuller one costs a few probes in nearby slots.
        if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        size_t at = Home(key);
        while (slots_[at].key != kEmpty) {
            if (slots_[at].key == key) return {&slots_[at].value, false};
            at = (at + 1) & mask;
        }
        slots_[at] = {key, initial};
        ++used_;
        return {&slots_[at].value, true};
    }
    // The value stored for key, nullptr when none.
    const Value* Find(uint64_t key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(key); slots_[at].key != kEmpty; at = (at + 1) & mask) {
            if (slots_[at].key == key) return &slots_[at].value;
        }
        return nullptr;
    }
    // Asks the processor to fetch the slot where key is looked for first.
    void Prefetch(uint64_t key) const {
        if (!slots_.empty()) PrefetchLine(&slots_[Home(key)]);
    }
    // Calls f(key, value) for every entry.
    template <class F>
    void ForEach(const F& f) {
        for (Slot& slot : slots_) {
            if (slot.key != kEmpty) f(slot.key, slot.value);
        }
    }
    void Clear() {
        slots_ = {};
        used_ = 0;
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    struct Slot {
        uint64_t key = kEmpty;
        [[no_unique_address]] Value value{};  // a set's empty value takes no room
    };
    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the key (lower bits would ignore the high half of the key).
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        shift_ = 64 - __builtin_ctzll(slots_.size());
        used_ = 0;
        for (const Slot& slot : old) {
            if (slot.key != kEmpty) Entry(slot.key, slot.value);
        }
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;  // 64 - log2 of the slot count
};

// Places in the per-function and per-statement lists.
class EntryIndex : public FlatIndex<uint32_t> {
public:
    // The place stored for key, or `next` stored for it when it is new.
    std::pair<uint32_t, bool> FindOrInsert(uint64_t key, uint32_t next) {
        const auto [value, added] = Entry(key, next);
        return {*value, added};
    }
};

// What the pass counts for one caller-callee pair, with the places of the
// pair in the callee's Callers and the caller's SubCalls (kNoPlace until
// first needed). A call and its return touch this one entry; the lists get
// the counts when the records are read.
struct PairCounts {
    static constexpr uint32_t kNoPlace = UINT32_MAX;
    uint32_t callerPlace = kNoPlace;
    uint32_t subCallPlace = kNoPlace;
    int32_t calls = 0;     // calls of the callee from the caller
    int32_t returns = 0;   // their returns that entered a sub-call time
    int64_t time = 0;      // milliseconds of those
};

// A function called directly by the owning TAnFunction.
struct TSubCallInfo {
    // The callee's own record's name: records live as long as the analysis.
    // A view keeps the entry at 32 bytes, two to a cache line, on traces
    // with many callees per function.
    std::string_view Name;
    int32_t Calls = 0;  // its returns seen while called from the owner
    int64_t Time = 0;   // milliseconds spent in it while called from the owner
};

// One analysed business function.
class TAnFunction {
public:
    // `caseKeyId` is shared by the names that compare equal without regard
    // to case.
    TAnFunction(std::string name, uint32_t caseKeyId) : Name_(std::move(name)), CaseKeyId(caseKeyId) {}

    // The steps of a start and a return. The entries of Callers and SubCalls
    // are found and counted by the Analyzer, which counts per caller-callee
    // pair.
    void RecordStart(TraceTime startTime, int level);
    void AddCaller(const TAnFunction& caller);
    void RecordReturn(TraceTime returnTime, int level);
    void RecordSubCallStart(TraceTime startTime);
    // Returns false when the return adds nothing (no start or no time).
    bool RecordSubCallTime(TraceTime returnTime, int64_t& duration);

    // The function's block of the functions report; empty when it has no
    // calls or is suppressed as fast (which sets NoImpact).
    std::string ReportBlock(const ExtraSettings& settings, double totalTraceSeconds);
    // Its entry in the list of functions with no performance impact, or empty.
    std::string NoImpactLine(const ExtraSettings& settings) const;

    const std::string& Name() const { return Name_; }

    int64_t TotalTime = 0;  // milliseconds, over all matched returns
    int32_t Calls = 0;
    TraceTime LastStart{-1.0, 0};  // dayTime -1: never started
    int32_t LastLevel = -1;
    int32_t MinLevel = 1000;
    int32_t MaxLevel = -1;
    // The callers' own records' names, as in TSubCallInfo: no copy of a
    // name per caller-callee pair.
    std::vector<std::string_view> Callers;  // first-seen order, compared ignoring case
    std::vector<int32_t> CallerCounts;      // same index as Callers
    TraceTime LastSubStart;              // latest start of it or of a direct callee
    int64_t SubCallsTime = 0;            // milliseconds in direct callees
    std::vector<TSubCallInfo> SubCalls;  // order of their first return
    bool NoImpact = false;

private:
    std::string Name_;

public:
    const uint32_t CaseKeyId;
};

// One analysed statement key.
class TAnSql {
public:
    explicit TAnSql(std::string statement) : Statement(std::move(statement)) {}

    void RecordExecution(TraceTime startTime, TraceTime endTime, std::string_view callerName,
                         bool fetched, bool collectCallers);

    // The statement's block of the SQL report; empty when suppressed as fast.
    std::string ReportBlock(const ExtraSettings& settings, double totalTraceSeconds) const;

    int64_t TotalTime = 0;  // milliseconds, over all recorded executions
    int32_t Calls = 0;
    std::vector<std::string> Callers;  // ascending and unique, ignoring case
    std::string Statement;
    int32_t Fetched = 0;
    int32_t NotFound = 0;

private:
    void AddCaller(std::string_view name);
};

// The statement waiting for its fetch result; an empty key means none.
struct PendingStatement {
    std::string key;
    TraceTime start;
};

// The statement key of a trace line, or empty when it is no SELECT to analyse.
std::string BuildSqlKey(std::string_view line, bool detailed, bool ignoreSystemTables);
// The same into `key`, whose room is used again.
void BuildSqlKey(std::string_view line, bool detailed, bool ignoreSystemTables, std::string& key);

struct FetchCheck {
    bool endsStatement = false;  // "Fetched the record" or "No More Data found"
    bool fetched = false;        // "Fetched the record"
};
FetchCheck CheckFetchLine(std::string_view line);

// Case-insensitive comparison of names: the user's locale on Windows, a plain
// ASCII case fold elsewhere. Negative, zero or positive.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b);
// A key that is equal for two names exactly when CompareNamesIgnoringCase
// gives 0 for them (the locale's sort key on Windows, the ASCII fold elsewhere).
std::string NameCaseKey(std::string_view name);

// Which of the texts the SQL steps look for a line may hold; a caller that
// scanned the line already can spare the searches.
struct SqlLineMarks {
    bool statement = true;  // "SELECT "
    bool fetch = true;      // a fetch result
};

// The two tables of a run, in first-seen order, with indexes by name beside
// them so that lookups stay cheap on traces with many distinct names.
class Analyzer {
public:
    // Business functions.
    size_t FindOrAddFunction(std::string_view name);
    void FunctionCallStarted(std::string_view name, std::string_view callerName, TraceTime startTime,
                             uint8_t level);
    void FunctionCallReturned(std::string_view name, std::string_view callerName, TraceTime returnTime,
                              uint8_t level);

    // The same two steps for callers that already hold the functions' places
    // (kNoFunction: no caller). They are applied in order a few calls later,
    // so that the memory they touch is fetched meanwhile: on traces with many
    // callers and callees per function, those lookups miss the cache. The
    // records are complete after ApplyQueuedCalls (the reports call it).
    static constexpr uint32_t kNoFunction = UINT32_MAX;
    void QueueCallStarted(uint32_t callee, uint32_t caller, TraceTime startTime, uint8_t level);
    void QueueCallReturned(uint32_t callee, uint32_t caller, TraceTime returnTime, uint8_t level);
    void ApplyQueuedCalls();
    // The summary of the functions report without its total time line; empty
    // when no function was recorded.
    std::string BuildFunctionsReport(const ExtraSettings& settings, double totalTraceSeconds);
    // The same text handed out piece by piece, so that a large report is
    // written without being held whole. `put` returns false to stop.
    using ReportSink = std::function<bool(std::string_view piece)>;
    bool WriteFunctionsReport(const ExtraSettings& settings, double totalTraceSeconds, const ReportSink& put);
    bool HasFunctionList() const { return FunctionList.has_value(); }

    // SQL statements.
    size_t FindOrAddSql(std::string_view key);
    void SqlStatementExecuted(std::string_view key, std::string_view callerName, TraceTime startTime,
                              TraceTime endTime, bool fetched, bool collectCallers);
    // The blocks of the SQL report without its closing lines.
    std::string BuildSqlReport(const ExtraSettings& settings, double totalTraceSeconds) const;
    bool WriteSqlReport(const ExtraSettings& settings, double totalTraceSeconds, const ReportSink& put) const;
    bool HasSqlList() const { return SqlList.has_value(); }

    // Follows the SQL calling protocol for one line. Returns the statement
    // start time when the line set a new pending statement with a readable
    // stamp (the pass then takes it as its latest analysed time).
    std::optional<TraceTime> FollowSqlProtocol(std::string_view line, std::string_view currentFunction,
                                               const ExtraSettings& settings, bool detailed, double today,
                                               SqlLineMarks marks = SqlLineMarks{});

    // Releases both tables; the next run starts without them.
    void FreeAnalysisLists();

    // Created on first use; nothing before.
    std::optional<std::vector<std::unique_ptr<TAnFunction>>> FunctionList;
    std::optional<std::vector<std::unique_ptr<TAnSql>>> SqlList;
    PendingStatement Pending;

private:
    std::string keyStorage_;  // the key of a statement line being read
    struct QueuedCall {
        TraceTime time;
        uint32_t callee;
        uint32_t caller;
        uint8_t level;
        bool returned;
    };
    static constexpr size_t kCallLag = 16;  // calls between queueing and applying

    TAnFunction& Function(size_t place) { return *(*FunctionList)[place]; }
    // The number of a caller's spelling, kept for the next lookup.
    uint32_t SpellingId(std::string_view name);
    // Fetches what the pending statement's execution will touch.
    void PrefetchExecution(std::string_view callerName, bool collectCallers);
    void Queue(const QueuedCall& call);
    // `direct`: the lists get the counts at once; otherwise when next read.
    void ApplyCall(const QueuedCall& call, bool direct);
    void SettleCounts();

    std::array<QueuedCall, kCallLag> queue_{};
    size_t queuedCalls_ = 0;   // calls queued so far
    size_t appliedCalls_ = 0;  // of which applied

    TextIndex functionIndex_;
    NameIndex caseKeyIndex_;  // NameCaseKey of a function name -> CaseKeyId
    FlatIndex<PairCounts> pairIndex_;  // (callee, caller) -> their counts
    bool countsUnsettled_ = false;     // pairIndex_ holds counts the lists lack
    EntryIndex callerIndex_;  // (callee, caller's CaseKeyId) -> place in Callers
    TextIndex sqlIndex_;
    // Caller spellings met by each statement, exactly: a caller met again
    // costs one lookup instead of a search by the locale's comparison.
    NameIndex spellingIndex_;
    struct Seen {};
    FlatIndex<Seen> spellingsSeen_;  // (statement, spelling) pairs met
    // The spelling last looked up: a statement's executions often come from
    // the function of the one before.
    std::string lastSpellingName_;  // empty before the first
    uint32_t lastSpelling_ = 0;
};
