// BuildSqlKey in its short and detailed forms on arbitrary lines, and the SQL
// calling protocol on the lines of the input: keys are well formed, and the
// table of statements keeps its counts and callers in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalyzerClasses.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Passed as the last argument of every FollowSqlProtocol call, so each run of the same input
// behaves the same.
constexpr double kToday = 46000.0;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Whether a line yields a key at all; independent of how the key is built.
bool YieldsKey(std::string_view line, bool ignoreSystemTables) {
    const size_t from = line.find(" FROM ");
    if (!Contains(line, "SELECT ") || from == std::string_view::npos) return false;
    if (!ignoreSystemTables) return true;
    // The 6 skips " FROM " itself, so the window is the up to 20 bytes after it (substr stops at
    // the end); for "SELECT a FROM F9X" the window is "F9X" and no key is expected.
    const std::string_view window = line.substr(from + 6, 20);
    return !Contains(window, "F9") && !Contains(window, "F009");
}

void CheckKeys(std::string_view line, bool ignoreSystemTables) {
    const std::string shortKey = BuildSqlKey(line, false, ignoreSystemTables);
    const std::string detailedKey = BuildSqlKey(line, true, ignoreSystemTables);
    const bool expected = YieldsKey(line, ignoreSystemTables);
    // A key is empty exactly when the line yields none, so both forms must agree with YieldsKey.
    Require(shortKey.empty() != expected && detailedKey.empty() != expected, "a key exactly for a SELECT ... FROM line");
    if (!expected) return;
    Require(shortKey.starts_with("SELECT FROM") && detailedKey.starts_with("SELECT FROM"),
            "a key reads SELECT FROM and the table", detailedKey);
    Require(shortKey.size() <= line.size() + 6, "a short key is made of the line", shortKey);
    Require(!Contains(detailedKey, "  ") && !Contains(detailedKey, "( (") && !Contains(detailedKey, ") )"),
            "a detailed key has single blanks and closed brackets", detailedKey);
    // The key is known not to be empty here, so back() is safe to read.
    Require(static_cast<unsigned char>(detailedKey.back()) > ' ', "a detailed key ends in text", detailedKey);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // Using <= keeps the piece after a final LF: "a\n" splits into "a" and "", and empty text
    // gives one empty line.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

void CheckStatementTable(const Analyzer& analyzer, bool collectCallers) {
    if (!analyzer.SqlList) return;
    for (const auto& sql : *analyzer.SqlList) {
        // Every call is counted either as fetched or as not found.
        Require(sql->Calls >= 1 && sql->Calls == sql->Fetched + sql->NotFound, "calls are the fetched and not found");
        Require(collectCallers || sql->Callers.empty(), "callers are collected only when asked");
        for (size_t i = 1; i < sql->Callers.size(); ++i) {
            // A strict < also rejects two callers that differ only in case.
            Require(CompareNamesIgnoringCase(sql->Callers[i - 1], sql->Callers[i]) < 0,
                    "callers stay ascending and unique ignoring case");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    ExtraSettings settings;
    settings.SQL_IgnoreSystemTables = provider.ConsumeBool();
    settings.SQL_ShowCallFuncsList = provider.ConsumeBool();
    const bool detailed = provider.ConsumeBool();
    const std::string text = provider.ConsumeRemainingBytesAsString();

    // The whole input is also checked as one line, so keys are built across embedded line ends
    // too.
    CheckKeys(text, settings.SQL_IgnoreSystemTables);
    Analyzer analyzer;
    std::string_view caller;
    for (const std::string_view line : SplitLines(text)) {
        CheckKeys(line, settings.SQL_IgnoreSystemTables);
        analyzer.FollowSqlProtocol(line, caller, settings, detailed, kToday);
        // The view points into text, which outlives the loop; the first line runs with an empty
        // caller.
        caller = line.substr(0, 12);  // the next line runs in a function named after this one
    }
    CheckStatementTable(analyzer, settings.SQL_ShowCallFuncsList);
    const std::string report = analyzer.BuildSqlReport(settings, 10.0);
    // Without a statement table, BuildSqlReport must return an empty report.
    Require(analyzer.SqlList.has_value() || report.empty(), "no statements, no report");
    return 0;
}
