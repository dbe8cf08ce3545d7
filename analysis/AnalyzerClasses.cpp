// The business-function analysis, the functions report summary and the
// release of both analysis tables. The SQL half of the Analyzer lives in
// AnalyzerSql.cpp.
//
// Durations are whole milliseconds (DurationMs: exact, midnight-wrapped);
// the accumulators are sums of them. Averages and shares are computed in
// floating point from those exact values.
#include "analysis/AnalyzerClasses.h"

#include "analysis/ReportFormat.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Lists up to this long are scanned; longer ones get an index.
constexpr size_t kScanLimit = 16;

// Functions whose TotalTime is under this count as fast (5 seconds).
constexpr int64_t kFastLimitMs = 5000;

std::string_view TrimLeadingBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// "    " + share of the trace + "%", or empty when the trace has no span.
std::string Percentage(int64_t ms, double totalTraceSeconds) {
    if (!(totalTraceSeconds > 0.0)) return {};
    // ms × 100 ÷ 1000 is the share in percent-seconds.
    return "    " + Fixed(static_cast<double>(ms) / 10.0 / totalTraceSeconds, 4, 1) + "%";
}

// Seconds per call with 3 decimals.
std::string PerCall(int64_t ms, int32_t calls) {
    return Fixed(static_cast<double>(ms) / 1000.0 / static_cast<double>(calls), 8, 3);
}

}  // namespace

std::pair<size_t, bool> FindOrInsert(NameIndex& index, std::string_view name, size_t next) {
    const auto found = index.find(name);
    if (found != index.end()) return {found->second, false};
    index.emplace(std::string(name), next);
    return {next, true};
}

// --- TAnFunction -----------------------------------------------------------

void TAnFunction::RecordStart(std::string_view callerName, TraceTime startTime, int level) {
    LastStart = startTime;
    LastLevel = level;
    if (level > MaxLevel) MaxLevel = level;
    if (level < MinLevel) MinLevel = level;
    ++Calls;
    if (!callerName.empty()) {
        // One entry per name ignoring letter case; the first one seen keeps
        // its spelling.
        size_t found = Callers.size();
        if (callerIndex_.empty() && Callers.size() <= kScanLimit) {
            for (size_t i = 0; i < Callers.size(); ++i) {
                if (CompareNamesIgnoringCase(Callers[i], callerName) == 0) {
                    found = i;
                    break;
                }
            }
        } else {
            if (callerIndex_.empty()) {
                for (size_t i = 0; i < Callers.size(); ++i) callerIndex_.emplace(NameCaseKey(Callers[i]), i);
            }
            const auto [place, added] = FindOrInsert(callerIndex_, NameCaseKey(callerName), Callers.size());
            if (!added) found = place;
        }
        if (found < Callers.size()) {
            ++CallerCounts[found];
        } else {
            Callers.emplace_back(callerName);
            CallerCounts.push_back(1);
        }
    }
    LastSubStart = startTime;
}

void TAnFunction::RecordReturn(TraceTime returnTime, int level) {
    if (LastStart.dayTime == -1.0) return;  // never started
    if (!returnTime.IsSet()) return;
    if (level > MaxLevel) MaxLevel = level;
    if (level < MinLevel) MinLevel = level;
    if (!LastStart.IsSet()) return;  // the latest start had no readable time
    if (level != LastLevel && LastLevel >= 0) return;
    TotalTime += DurationMs(LastStart, returnTime);
}

void TAnFunction::RecordSubCallStart(TraceTime startTime) { LastSubStart = startTime; }

void TAnFunction::RecordSubCallReturn(TraceTime returnTime, std::string_view calleeName) {
    if (!LastSubStart.IsSet()) return;
    if (!returnTime.IsSet()) return;
    const int64_t d = DurationMs(LastSubStart, returnTime);
    SubCallsTime += d;
    if (calleeName.empty()) return;

    size_t found = SubCalls.size();
    if (subCallIndex_.empty() && SubCalls.size() <= kScanLimit) {
        for (size_t i = 0; i < SubCalls.size(); ++i) {
            if (SubCalls[i].Name == calleeName) {
                found = i;
                break;
            }
        }
    } else {
        if (subCallIndex_.empty()) {
            // emplace keeps the first of equal names, as a scan would find it.
            for (size_t i = 0; i < SubCalls.size(); ++i) subCallIndex_.emplace(SubCalls[i].Name, i);
        }
        const auto [place, added] = FindOrInsert(subCallIndex_, calleeName, SubCalls.size());
        if (!added) found = place;
    }
    if (found < SubCalls.size()) {
        ++SubCalls[found].Calls;
        SubCalls[found].Time += d;
    } else {
        SubCalls.push_back(TSubCallInfo{std::string(calleeName), 1, d});
    }
}

std::string TAnFunction::ReportBlock(const ExtraSettings& settings, double totalTraceSeconds) {
    if (settings.SuppressFastFunctions && TotalTime < kFastLimitMs) {
        NoImpact = true;
        return {};
    }
    if (Calls == 0) return {};

    const int64_t net = TotalTime - SubCallsTime;
    std::string block;
    block.append("Function: ").append(Name_).append(kCrLf);
    block.append("  Levels: ").append(std::to_string(MinLevel)).append("-").append(std::to_string(MaxLevel)).append(kCrLf);
    block.append("   Calls: ").append(std::to_string(Calls)).append(kCrLf);
    block.append("    Time:").append(FixedMs(TotalTime, 7, 2)).append(" sec  ").append(PerCall(TotalTime, Calls));
    block.append(" sec/call").append(Percentage(TotalTime, totalTraceSeconds)).append(kCrLf);
    block.append("     Net:").append(FixedMs(net, 7, 2)).append(" sec  ").append(PerCall(net, Calls));
    block.append(" sec/call").append(Percentage(net, totalTraceSeconds)).append(kCrLf);

    if (settings.ExportCallFrom) {
        for (size_t i = 0; i < Callers.size(); ++i) {
            block.append(i == 0 ? "    From: " : "          ").append(PadRight(Callers[i], 35));
            block.append(" (").append(std::to_string(CallerCounts[i])).append("x)").append(kCrLf);
        }
    }
    if (settings.ExportCalledFuncs) {
        for (size_t i = 0; i < SubCalls.size(); ++i) {
            const TSubCallInfo& sub = SubCalls[i];
            block.append(i == 0 ? "   Calls: " : "          ").append(PadRight(sub.Name, 35));
            block.append(" (").append(std::to_string(sub.Calls)).append("x, ");
            block.append(TrimLeadingBlanks(FixedMs(sub.Time, 10, 2))).append(" secs)").append(kCrLf);
        }
    }
    block.append(kCrLf);
    return block;
}

std::string TAnFunction::NoImpactLine(const ExtraSettings& settings) const {
    if (!settings.SuppressFastFunctions || !NoImpact) return {};
    return std::string(kCrLf) + "Function: " + Name_;
}

// --- Analyzer: business functions ------------------------------------------

size_t Analyzer::FindOrAddFunction(std::string_view name) {
    if (!FunctionList) {
        FunctionList.emplace();
        FunctionList->reserve(100);
    }
    // Exact comparison, byte for byte; the index keeps the list's order.
    const auto [place, added] = FindOrInsert(functionIndex_, name, FunctionList->size());
    if (added) FunctionList->push_back(std::make_unique<TAnFunction>(std::string(name)));
    return place;
}

void Analyzer::FunctionCallStarted(std::string_view name, std::string_view callerName, TraceTime startTime,
                                   uint8_t level) {
    (*FunctionList)[FindOrAddFunction(name)]->RecordStart(callerName, startTime, level);
    if (!callerName.empty()) (*FunctionList)[FindOrAddFunction(callerName)]->RecordSubCallStart(startTime);
}

void Analyzer::FunctionCallReturned(std::string_view name, std::string_view callerName, TraceTime returnTime,
                                    uint8_t level) {
    (*FunctionList)[FindOrAddFunction(name)]->RecordReturn(returnTime, level);
    if (!callerName.empty()) (*FunctionList)[FindOrAddFunction(callerName)]->RecordSubCallReturn(returnTime, name);
}

std::string Analyzer::BuildFunctionsReport(const ExtraSettings& settings, double totalTraceSeconds) {
    std::string summary;
    if (!FunctionList) return summary;
    std::string noImpact;
    for (const std::unique_ptr<TAnFunction>& function : *FunctionList) {
        summary += function->ReportBlock(settings, totalTraceSeconds);
        noImpact += function->NoImpactLine(settings);
    }
    if (!noImpact.empty()) {
        summary.append("\r\n\r\nList of functions with no performance impact\r\n");
        summary.append(44, '=');
        summary.append(noImpact);
    }
    return summary;
}

void Analyzer::FreeAnalysisLists() {
    FunctionList.reset();
    functionIndex_ = {};
    SqlList.reset();
    sqlIndex_ = {};
    Pending = PendingStatement{};
}
