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
#include "base/FlatIndex.h"
#include "optimize/TraceGrammar.h"

// A function or a statement whose times add up to less than this (5 seconds)
// has no performance impact: the reports can leave it out.
inline constexpr int64_t kPerformanceImpactMs = 5000;

// A statement line holds "SELECT " (and " FROM "); its execution ends at a
// line holding one of the two fetch results.
inline constexpr std::string_view kSqlSelectMarker = "SELECT ";
inline constexpr std::string_view kFetchedMarker = "Fetched the record";
inline constexpr std::string_view kNoMoreDataMarker = "No More Data found";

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

// Told of every call, return and statement execution as the pass reads it,
// with the function's place in FunctionList and the statement's in SqlList.
// An execution comes with the milliseconds it added to its statement's
// TotalTime; `timed` is false for one without both stamps, which adds none.
class AnalysisListener {
public:
    virtual void CallStarted(uint32_t function, int level) = 0;
    virtual void CallReturned(uint32_t function, int level) = 0;
    virtual void StatementExecuted(uint32_t statement, int64_t ms, bool timed, bool fetched) = 0;

protected:
    ~AnalysisListener() = default;
};

// The two tables of a run, in first-seen order, with indexes by name beside
// them so that lookups stay cheap on traces with many distinct names.
class Analyzer {
public:
    // nullptr: nobody listens.
    void SetListener(AnalysisListener* listener) { listener_ = listener; }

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
    AnalysisListener* listener_ = nullptr;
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
