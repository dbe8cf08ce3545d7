// Call tracking and the call log: the call step and the return
// step of the pass, for lines that contain the call or the return marker.
// They follow the nesting levels, keep the function the trace is currently
// in, hand every call and return with a readable level to the analysis and,
// when given a stream, write the call log into the functions report.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/AnalyzerClasses.h"
#include "optimize/RunFiles.h"
#include "optimize/TraceGrammar.h"

class CallTracker {
public:
    // `today` is the day number the stamps are put on. Without an analyzer
    // the tracker only follows the levels and the current function (which
    // the SQL analysis names as the caller of a statement): it reads no
    // stamp, moves no time and writes no call log.
    CallTracker(Analyzer* analyzer, double today) : analyzer_(analyzer), today_(today) {
        levelFuncId_.fill(Analyzer::kNoFunction);
    }

    // What the pass does with a line that contains the call marker or the
    // return marker, before any filter of the optimized log. `lastTime` is
    // the pass's latest analysed time; only a readable stamp moves it.
    // `callLog` is nullptr when no call log is written. Returns false when
    // writing the call log failed.
    bool CallStep(std::string_view line, TraceTime& lastTime, OutputStream* callLog);
    bool ReturnStep(std::string_view line, TraceTime& lastTime, OutputStream* callLog);

    // The business function the trace is in: the last called one, or after a
    // return the caller of the returning one; empty outside any.
    const std::string& CurrentFunction() const { return currentFunction_; }

private:
    // The caller of a call or return at `level`: the name of the latest call
    // one level up, empty for level 0.
    const std::string& CallerOf(int level) const;
    // Its place in the analysis, Analyzer::kNoFunction when it has no name.
    uint32_t CallerIdOf(int level) const;
    uint32_t ReturningFunctionId(int level, std::string_view name);

    Analyzer* const analyzer_;
    const double today_;
    std::array<TraceTime, kMaxTrackedLevel + 1> levelCallTime_{};  // LevelCallTime
    std::array<std::string, kMaxTrackedLevel + 1> levelFuncName_;  // LevelFuncName
    std::array<uint32_t, kMaxTrackedLevel + 1> levelFuncId_;       // their places; kNoFunction before a call
    int prevLevel_ = 100;
    std::string currentFunction_;
    std::string text_;         // the call-log line being built
    std::string nameStorage_;  // a returning function's name where it is no part of its line
};
