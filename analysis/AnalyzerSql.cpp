// The SQL half of the analyses: statement keys, the statement waiting for its
// fetch result, the table of statement keys and the SQL report.
#include <algorithm>
#include <string>
#include <string_view>

#include "analysis/AnalyzerClasses.h"
#include "analysis/ReportFormat.h"
#include "base/Text.h"

namespace {

constexpr std::string_view kFromMarker = " FROM ";
constexpr std::string_view kWhereMarker = " WHERE ";
constexpr std::string_view kOrderByMarker = " ORDER BY ";
constexpr std::string_view kForUpdateMarker = " FOR UPDATE ";
constexpr std::string_view kNoCallerName = "_main_";

// Characters after " FROM " that are searched for a system-table name. The
// window may reach past the table name into the next words.
constexpr size_t kSystemTableWindow = 20;
// Characters of the WHERE part that are reduced and kept.
constexpr size_t kWherePartLength = 1000;
bool IsComparison(char c) { return c == '<' || c == '=' || c == '>'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

bool NamesSystemTable(std::string_view line, size_t from) {
    const std::string_view window = line.substr(from + kFromMarker.size(), kSystemTableWindow);
    return FindText(window, "F9") != std::string_view::npos || FindText(window, "F009") != std::string_view::npos;
}

// The value walk below counts positions from 1, so that its bounds read as
// "a < limit" throughout; `At` maps such a position onto the text.
char At(const std::string& text, int position) { return text[static_cast<size_t>(position - 1)]; }

// One past the last character of the compared value that follows the
// comparison operator at `op`, or 0 when nothing there is a value to drop
// (a column name, a negative number). The character after a number, as a
// rule its blank, goes with it; the quote that closes a text goes with it
// and the character after the quote stays.
int CompareValueEnd(const std::string& text, int op, int limit) {
    int a = op + 1;
    while (a < limit && IsComparison(At(text, a))) ++a;
    while (a < limit && At(text, a) == ' ') ++a;
    if (a < limit && (At(text, a) == '"' || At(text, a) == '\'')) {
        const char quote = At(text, a);
        ++a;
        while (a < limit && At(text, a) != quote) ++a;
        return a + 1;
    }
    if (a < limit && IsDigit(At(text, a))) {
        ++a;
        while (a < limit && (IsDigit(At(text, a)) || At(text, a) == ',' || At(text, a) == '.')) ++a;
        return a + 1;
    }
    if (text.compare(static_cast<size_t>(a - 1), 5, "SPACE") == 0) return a + 5;
    return 0;
}

// Drops the values compared in a WHERE part so that executions with other
// values share one key. A FOR UPDATE clause is left as it stands.
void RemoveComparedValues(std::string& wherePart) {
    const size_t forUpdate = FindText(wherePart, kForUpdateMarker);
    const int limit = static_cast<int>(forUpdate == std::string::npos ? wherePart.size() : forUpdate + 1);
    // One pass that keeps what stays in place: a dropped value is skipped, and
    // the character after it is examined as the next one, as if the value had
    // been cut out of the text. What is kept never overtakes what is read, and
    // the value walk reads only ahead of it.
    size_t kept = 0;
    int i = 1;
    while (i <= limit) {
        if (IsComparison(At(wherePart, i))) {
            const int end = CompareValueEnd(wherePart, i, limit);
            if (end != 0) {
                i = end;
                continue;
            }
        }
        wherePart[kept++] = At(wherePart, i);
        ++i;
    }
    // The part after the limit (the FOR UPDATE clause) follows as it stands.
    wherePart.erase(kept, static_cast<size_t>(i - 1) - kept);
}

// The passes below rewrite the key in place: each keeps a character or not,
// looking only at what it kept before.
void CollapseBlankRuns(std::string& key) {
    size_t kept = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == ' ' && kept > 0 && key[kept - 1] == ' ') continue;
        key[kept++] = c;
    }
    key.resize(kept);
}

// "( (" becomes "((", and so on along a run of brackets.
void CloseBracketGaps(std::string& key, char bracket) {
    size_t kept = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == bracket && kept >= 2 && key[kept - 1] == ' ' && key[kept - 2] == bracket) --kept;
        key[kept++] = c;
    }
    key.resize(kept);
}

// ASC is the default sort order; a key without it groups both spellings.
// A last " ASC" counts only at the very end, where at most a bracket and a
// blank follow it, so that names starting with ASC elsewhere stay whole.
void RemoveAscendingOrder(std::string& key) {
    for (;;) {
        size_t at = key.find(" ASC,");
        if (at == std::string::npos) {
            at = key.find(" ASC");
            if (at != std::string::npos && at + 6 < key.size()) at = std::string::npos;
        }
        if (at == std::string::npos) return;
        key.erase(at, 4);
    }
}

void CleanUpDetailedKey(std::string& key) {
    CollapseBlankRuns(key);
    CloseBracketGaps(key, '(');
    CloseBracketGaps(key, ')');
    RemoveAscendingOrder(key);
    key = std::string(TrimBlanks(key));
}

int CompareCallers(std::string_view a, std::string_view b) { return CompareNamesIgnoringCase(a, b); }

}  // namespace

std::string BuildSqlKey(std::string_view line, bool detailed, bool ignoreSystemTables) {
    std::string key;
    BuildSqlKey(line, detailed, ignoreSystemTables, key);
    return key;
}

void BuildSqlKey(std::string_view line, bool detailed, bool ignoreSystemTables, std::string& key) {
    key.clear();
    // Lines with a fetch result end at this first search.
    const size_t select = FindText(line, kSqlSelectMarker);
    if (select == std::string_view::npos) return;
    const size_t from = FindText(line, kFromMarker);
    if (from == std::string_view::npos) return;
    if (ignoreSystemTables && NamesSystemTable(line, from)) return;

    // The table part ends at the blank that opens WHERE or ORDER BY; how many
    // blanks stand in front differs between clients, so trailing blanks go,
    // and the last character of the table name always stays.
    const size_t where = FindText(line, kWhereMarker, from);
    const size_t tableEnd = where != std::string_view::npos ? where : FindText(line, kOrderByMarker, from);
    key.assign("SELECT");
    key.append(TrimTrailingBlanks(line.substr(from, tableEnd == std::string_view::npos ? std::string_view::npos
                                                                                        : tableEnd - from)));
    if (!detailed) return;

    if (where != std::string_view::npos) {
        std::string wherePart(line.substr(where, kWherePartLength));
        RemoveComparedValues(wherePart);
        key.append(wherePart);
    }
    CleanUpDetailedKey(key);
}

FetchCheck CheckFetchLine(std::string_view line) {
    if (FindText(line, kFetchedMarker) != std::string_view::npos) return {true, true};
    if (FindText(line, kNoMoreDataMarker) != std::string_view::npos) return {true, false};
    return {};
}

// Keeps Callers ascending and unique without regard to case; the spelling
// added first stays.
void TAnSql::AddCaller(std::string_view name) {
    const auto at = std::lower_bound(Callers.begin(), Callers.end(), name,
                                     [](const std::string& entry, std::string_view wanted) {
                                         return CompareCallers(entry, wanted) < 0;
                                     });
    if (at != Callers.end() && CompareCallers(*at, name) == 0) return;
    Callers.insert(at, std::string(name));
}

void TAnSql::RecordExecution(TraceTime startTime, TraceTime endTime, std::string_view callerName,
                             bool fetched, bool collectCallers) {
    // A line without a readable stamp holds no time at all; measuring from or
    // to it would add the whole calendar, so such an execution takes no time.
    if (startTime.IsSet() && endTime.IsSet()) TotalTime += DurationMs(startTime, endTime);
    ++Calls;
    if (collectCallers) AddCaller(callerName.empty() ? kNoCallerName : callerName);
    if (fetched) {
        ++Fetched;
    } else {
        ++NotFound;
    }
}

std::string TAnSql::ReportBlock(const ExtraSettings& settings, double totalTraceSeconds) const {
    if (settings.SQL_SuppressFast && TotalTime < kPerformanceImpactMs) return {};

    std::string block;
    block.append("SQL Statement: ").append(Statement).append(kCrLf);
    block.append("        Calls: ").append(std::to_string(Calls)).append(kCrLf);
    block.append("         Time:").append(FixedMs(TotalTime, 7, 2)).append(" sec  ");
    block.append(SecondsPerCall(TotalTime, Calls)).append(" sec/call").append(ShareOfTrace(TotalTime, totalTraceSeconds));
    block.append(kCrLf);
    if (settings.SQL_ShowNumOfRecs) {
        block.append("         Recs: ").append(std::to_string(Fetched)).append(" fetched / ");
        block.append(std::to_string(NotFound)).append(" not found").append(kCrLf);
    }
    if (settings.SQL_ShowCallFuncsList) {
        block.append("         From: ");
        for (size_t i = 0; i < Callers.size(); ++i) {
            if (i > 0) block.append(", ");
            block.append(Callers[i]);
        }
        block.append(kCrLf);
    }
    block.append(kCrLf);
    return block;
}

size_t Analyzer::FindOrAddSql(std::string_view key) {
    if (!SqlList) {
        SqlList.emplace();
        SqlList->reserve(100);
        // Indexes that outlived their list would point nowhere.
        sqlIndex_.Clear();
        spellingsSeen_.Clear();
    }
    const auto [place, added] = sqlIndex_.FindOrInsert(
        key, static_cast<uint32_t>(SqlList->size()),
        [this](uint32_t at) -> const std::string& { return (*SqlList)[at]->Statement; });
    if (added) SqlList->push_back(std::make_unique<TAnSql>(std::string(key)));
    return place;
}

uint32_t Analyzer::SpellingId(std::string_view callerName) {
    const std::string_view name = callerName.empty() ? kNoCallerName : callerName;
    if (name != lastSpellingName_) {  // never empty: an empty one is "_main_"
        lastSpelling_ = static_cast<uint32_t>(FindOrInsert(spellingIndex_, name, spellingIndex_.size()).first);
        lastSpellingName_.assign(name);
    }
    return lastSpelling_;
}

// A statement's result comes a few lines after it, and most statements ran
// before: their record and their entry for the caller are fetched from
// memory meanwhile instead of being waited for then. Only known statements
// are looked up; nothing is added.
void Analyzer::PrefetchExecution(std::string_view callerName, bool collectCallers) {
    if (!SqlList) return;
    const uint32_t place = sqlIndex_.Find(
        Pending.key, [this](uint32_t at) -> const std::string& { return (*SqlList)[at]->Statement; });
    if (place == TextIndex::kFree) return;
    PrefetchLine((*SqlList)[place].get());
    if (collectCallers) spellingsSeen_.Prefetch((uint64_t{place} << 32) | SpellingId(callerName));
}

void Analyzer::SqlStatementExecuted(std::string_view key, std::string_view callerName, TraceTime startTime,
                                    TraceTime endTime, bool fetched, bool collectCallers) {
    const size_t place = FindOrAddSql(key);
    if (collectCallers) {
        // A spelling this statement has met before adds nothing to Callers.
        collectCallers = spellingsSeen_.Entry((uint64_t{place} << 32) | SpellingId(callerName), Seen{}).second;
    }
    TAnSql& sql = *(*SqlList)[place];
    const int64_t before = sql.TotalTime;
    sql.RecordExecution(startTime, endTime, callerName, fetched, collectCallers);
    if (listener_) {
        listener_->StatementExecuted(static_cast<uint32_t>(place), sql.TotalTime - before,
                                     startTime.IsSet() && endTime.IsSet(), fetched);
    }
}

std::string Analyzer::BuildSqlReport(const ExtraSettings& settings, double totalTraceSeconds) const {
    std::string report;
    WriteSqlReport(settings, totalTraceSeconds, [&report](std::string_view piece) {
        report.append(piece);
        return true;
    });
    return report;
}

bool Analyzer::WriteSqlReport(const ExtraSettings& settings, double totalTraceSeconds, const ReportSink& put) const {
    if (!SqlList) return true;
    for (const std::unique_ptr<TAnSql>& sql : *SqlList) {
        const std::string block = sql->ReportBlock(settings, totalTraceSeconds);
        if (!block.empty() && !put(block)) return false;
    }
    return true;
}

std::optional<TraceTime> Analyzer::FollowSqlProtocol(std::string_view line, std::string_view currentFunction,
                                                     const ExtraSettings& settings, bool detailed, double today,
                                                     SqlLineMarks marks) {
    std::optional<TraceTime> started;
    keyStorage_.clear();
    if (marks.statement) BuildSqlKey(line, detailed, settings.SQL_IgnoreSystemTables, keyStorage_);
    if (!keyStorage_.empty()) {
        // A statement still waiting never got its result; it is not counted.
        // (The two strings trade their room: no key costs an allocation.)
        Pending.key.swap(keyStorage_);
        Pending.start = ParseTraceTime(line, today);
        // A line without a stamp must not pull the end of the trace back.
        if (Pending.start.IsSet()) started = Pending.start;
        PrefetchExecution(currentFunction, settings.SQL_ShowCallFuncsList);
    }
    if (Pending.key.empty() || !marks.fetch) return started;

    const FetchCheck check = CheckFetchLine(line);
    if (!check.endsStatement) return started;
    SqlStatementExecuted(Pending.key, currentFunction, Pending.start, ParseTraceTime(line, today), check.fetched,
                         settings.SQL_ShowCallFuncsList);
    Pending.key.clear();
    Pending.start = {};
    return started;
}
