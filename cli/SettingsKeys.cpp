/*
 * Builds the list of settings keys a run reads, with their sections, defaults and help texts, and
 * looks names up in it. CollectRunKeys walks the OPTIMIZE and EXTRA tables of the settings store
 * and takes each default from a default-constructed settings object. It joins each key with its
 * text from kKeyTexts by name. RunKeys builds the list once and keeps it for the program's life.
 * FindRunKey matches a name as ini names are matched, and NearestRunKey offers the closest key for
 * a misspelt name.
 */
#include "cli/SettingsKeys.h"

#include <algorithm>
#include <array>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "app/SettingsTables.h"
#include "base/Text.h"

namespace {

struct KeyText {
    std::string_view name;
    KeyShapes shapes;
    std::string_view meaning;
};

// One entry for every key of OPTIMIZE and EXTRA; a key of the settings
// tables without one here is a fault the tests catch.
constexpr std::array kKeyTexts{
    KeyText{"ExcludeNonsence", KeyShapes::OptimizedLog, "drop the lines that hold a pattern of the list of irrelevant lines"},
    KeyText{"ExcludeDumping", KeyShapes::OptimizedLog, "drop business-function data dumps"},
    KeyText{"ExcludeTime", KeyShapes::OptimizedLog, "drop the time stamp of stamped lines"},
    KeyText{"ExcludeModule", KeyShapes::OptimizedLog, "drop the module field of stamped lines"},
    KeyText{"BuildRefFile", KeyShapes::ReferenceFile,
            "write OUTPUT with its last letter as r: where each kept line stands in the trace"},
    KeyText{"FunctionHierarchy", KeyShapes::FunctionsReport, "write the functions report"},
    KeyText{"SQLList", KeyShapes::SqlReport, "write the SQL report"},
    KeyText{"FuncAddText", KeyShapes::FunctionsReport,
            "put before the last 4 characters of OUTPUT to name the functions report"},
    KeyText{"SQLsAddText", KeyShapes::SqlReport, "the same for the SQL report"},
    KeyText{"ExportAllFuncCalls", KeyShapes::FunctionsReport,
            "begin with a call log: every call and return, indented by level"},
    KeyText{"ExportFuncSummary", KeyShapes::FunctionsReport, "a block per function: calls and times"},
    KeyText{"ExportCallFrom", KeyShapes::FunctionsReport, "list each function's callers (From:)"},
    KeyText{"ExportCalledFuncs", KeyShapes::FunctionsReport, "list the functions each calls (Calls:)"},
    KeyText{"SuppressFastFunctions", KeyShapes::FunctionsReport,
            "blocks only for functions that took 5 s or more in all; the others by name"},
    KeyText{"SQL_IgnoreSystemTables", KeyShapes::SqlReport, "leave out system tables (F9..., F009...)"},
    KeyText{"SQL_SuppressFast", KeyShapes::SqlReport, "only statements of 5 s or more in all"},
    KeyText{"SQL_DetailStatements", KeyShapes::SqlReport, "key statements by WHERE and ORDER BY too"},
    KeyText{"SQL_ShowCallFuncsList", KeyShapes::SqlReport, "list the functions that ran each (From:)"},
    KeyText{"SQL_ShowNumOfRecs", KeyShapes::SqlReport, "count runs fetched / not found (Recs:)"},
    KeyText{"HotSpotsReport", KeyShapes::HotSpotsPage,
            "write the hot-spot page: OUTPUT's last 4 characters as _hotspots.html"},
};

// A linear search with an exact, case-sensitive comparison, unlike FindRunKey's SameIniName; the
// names passed in come from the settings tables themselves.
const KeyText* FindKeyText(std::string_view name) {
    for (const KeyText& text : kKeyTexts)
        if (text.name == name) return &text;
    return nullptr;
}

// A key with no entry in kKeyTexts is still listed, under OptimizedLog with an empty meaning. The
// help table then shows a row without text rather than losing the key.
RunKey MakeRunKey(std::string_view section, std::string_view name, bool onOff, std::string defaultText) {
    const KeyText* text = FindKeyText(name);
    return {section, name, onOff, std::move(defaultText), text ? text->shapes : KeyShapes::OptimizedLog,
            text ? text->meaning : std::string_view{}};
}

std::vector<RunKey> CollectRunKeys() {
    std::vector<RunKey> keys;
    // Each default is read through a member pointer from a default-constructed object, so the
    // table shows whatever the constructors set. An on/off default prints as 1 or 0.
    const OptimizeChecks checks;
    for (const OptimizeKey& key : OptimizeKeys())
        keys.push_back(MakeRunKey(kSectionOptimize, key.key, true, checks.*key.field ? "1" : "0"));
    const ExtraSettings extra;
    for (const ExtraKey& key : ExtraKeys()) {
        // Only entries of the EXTRA section are listed. An entry with a text member becomes a text
        // key (onOff false) showing its text default; any other entry becomes an on/off flag.
        if (key.section != kSectionExtra) continue;
        if (key.text) {
            keys.push_back(MakeRunKey(key.section, key.key, false, extra.*key.text));
        } else {
            keys.push_back(MakeRunKey(key.section, key.key, true, extra.*key.flag ? "1" : "0"));
        }
    }
    // HotSpotsReport is appended last in EXTRA, with its default taken from a default Settings.
    keys.push_back(MakeRunKey(kSectionExtra, kKeyHotSpotsReport, true, Settings{}.HotSpotsReport ? "1" : "0"));
    return keys;
}

// Edits (insertions, deletions, changes) from one name to the other, letter
// case aside.
size_t EditDistance(std::string_view a, std::string_view b) {
    // A single-row edit distance. `row` holds the previous row's values, and `diagonal` keeps the
    // old row[j-1] before it is overwritten. Example: "sqllist" to "SQLList" is 0 because case is
    // ignored; "ExcludeTme" to "ExcludeTime" is 1, one insertion.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::vector<RunKey>& RunKeys() {
    // Built on the first call. A function-local static is initialised once, even across threads,
    // and every later call returns the same vector. That is why the RunKey pointers FindRunKey
    // returns stay valid.
    static const std::vector<RunKey> keys = CollectRunKeys();
    return keys;
}

const RunKey* FindRunKey(std::string_view name) {
    for (const RunKey& key : RunKeys())
        if (SameIniName(key.name, name)) return &key;
    return nullptr;
}

std::optional<std::string_view> NearestRunKey(std::string_view name) {
    std::optional<std::string_view> nearest;
    // A key is offered only within max(2, length / 4) edits. Example: a 15-letter name allows 3, a
    // 6-letter name allows 2. Only a strictly smaller distance replaces the best, so on a tie the
    // earlier key wins, and an exact match at 0 beats all.
    size_t best = std::max<size_t>(2, name.size() / 4) + 1;  // farther is a different word
    for (const RunKey& key : RunKeys()) {
        const size_t distance = EditDistance(name, key.name);
        if (distance < best) {
            best = distance;
            nearest = key.name;
        }
    }
    return nearest;
}

// A value counts as on/off when its ini text parses as a whole number; the number itself is thrown
// away.
bool IsOnOffValue(std::string_view value) {
    int number = 0;
    return ParseIniInteger(IniValueText(value), number);
}
