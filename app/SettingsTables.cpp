/*
 * Keeps the two key tables as function-local statics, so every call returns a view of the same
 * arrays. Fields are read through a KeyReader. ReadBoolKey changes a field only when its key is
 * present and parses as an integer. ReadOptimizeChecks and ReadExtraSettings walk the tables in
 * order, and each ExtraKey is handled by whichever of its member pointers is set.
 */
#include "app/SettingsTables.h"

#include "app/IniFile.h"

std::span<const OptimizeKey> OptimizeKeys() {
    static const OptimizeKey keys[] = {
        // Spelled so in every Sifteron.ini users have; kept on purpose.
        {"ExcludeNonsence", &OptimizeChecks::ExcludeNonsence},
        {"ExcludeDumping", &OptimizeChecks::ExcludeDumping},
        {"ExcludeTime", &OptimizeChecks::ExcludeTime},
        {"ExcludeModule", &OptimizeChecks::ExcludeModule},
        {"BuildRefFile", &OptimizeChecks::BuildRefFile},
        {"FunctionHierarchy", &OptimizeChecks::FunctionHierarchy},
        {"SQLList", &OptimizeChecks::SQLList},
    };
    // The span views a static array, so it stays valid for the whole run and callers may keep it.
    return keys;
}

std::span<const ExtraKey> ExtraKeys() {
    static const ExtraKey keys[] = {
        {kSectionExtra, "FuncAddText", &ExtraSettings::FuncAddText, nullptr},
        {kSectionExtra, "SQLsAddText", &ExtraSettings::SQLsAddText, nullptr},
        {kSectionExtra, "ExportAllFuncCalls", nullptr, &ExtraSettings::ExportAllFuncCalls},
        {kSectionExtra, "ExportFuncSummary", nullptr, &ExtraSettings::ExportFuncSummary},
        {kSectionExtra, "ExportCallFrom", nullptr, &ExtraSettings::ExportCallFrom},
        {kSectionExtra, "ExportCalledFuncs", nullptr, &ExtraSettings::ExportCalledFuncs},
        {kSectionExtra, "SuppressFastFunctions", nullptr, &ExtraSettings::SuppressFastFunctions},
        {kSectionExtra, "SQL_IgnoreSystemTables", nullptr, &ExtraSettings::SQL_IgnoreSystemTables},
        {kSectionExtra, "SQL_SuppressFast", nullptr, &ExtraSettings::SQL_SuppressFast},
        {kSectionExtra, "SQL_DetailStatements", nullptr, &ExtraSettings::SQL_DetailStatements},
        {kSectionExtra, "SQL_ShowCallFuncsList", nullptr, &ExtraSettings::SQL_ShowCallFuncsList},
        {kSectionExtra, "SQL_ShowNumOfRecs", nullptr, &ExtraSettings::SQL_ShowNumOfRecs},
        {kSectionTraybar, "ShowEnvironment", nullptr, &ExtraSettings::ShowEnvironment},
    };
    return keys;
}

void ReadBoolKey(const KeyReader& read, std::string_view section, std::string_view key, bool& field) {
    const std::optional<std::string> text = read(section, key);
    int value = 0;
    // For example, "2" or "0x10" sets true and "0" sets false; "abc" fails to parse, and a missing
    // key gives no text, so in both cases the field keeps its value.
    if (text && ParseIniInteger(*text, value)) field = value != 0;
}

void ReadOptimizeChecks(const KeyReader& read, OptimizeChecks& checks) {
    for (const OptimizeKey& k : OptimizeKeys()) ReadBoolKey(read, kSectionOptimize, k.key, checks.*k.field);
}

void ReadExtraSettings(const KeyReader& read, ExtraSettings& extra) {
    for (const ExtraKey& k : ExtraKeys()) {
        // Each ExtraKey sets exactly one pointer, and a null text pointer means the entry is
        // boolean.
        if (k.text) {
            // A key that reads back, even as empty text, replaces the field; only a missing key
            // keeps its default.
            if (std::optional<std::string> text = read(k.section, k.key)) extra.*k.text = std::move(*text);
        } else {
            ReadBoolKey(read, k.section, k.key, extra.*k.flag);
        }
    }
}
