/*
 * Builds a run from settings and the window's fields. RunSettings loads a given settings file or
 * the saved settings, then lays key overrides over the run-related keys. MakeOptimizeOptions and
 * PlanRun turn fields and settings into the options and pattern-file candidates a run uses. The
 * remaining helpers parse the window's texts.
 */
#include "optimize/RunSetup.h"

#include <cstdint>

#include "app/FileSystem.h"
#include "base/Text.h"

bool IsRunSettingKey(const std::string& key) {
    // A key is a run setting when it names an optimize check, a key of the extra section, or the
    // hot-spot report key, compared with SameIniName.
    for (const OptimizeKey& k : OptimizeKeys())
        if (SameIniName(k.key, key)) return true;
    for (const ExtraKey& k : ExtraKeys())
        if (k.section == kSectionExtra && SameIniName(k.key, key)) return true;
    return SameIniName(kKeyHotSpotsReport, key);
}

Settings RunSettings(const std::optional<std::string>& settingsFile, const std::vector<SettingOverride>& overrides,
                     SettingsOrigin* origin) {
    Settings settings;
    if (settingsFile) {
        settings = LoadSettingsFrom(IniFile(*settingsFile));
        if (origin) *origin = {*settingsFile, false};
    } else {
        settings = LoadSettings(kDefaultLeft, kDefaultTop, origin);
    }
    const KeyReader overridden = [&overrides](std::string_view, std::string_view key) -> std::optional<std::string> {
        // Overrides are searched from the last one back, so a key given twice takes its later
        // value.
        for (auto it = overrides.rbegin(); it != overrides.rend(); ++it)
            if (SameIniName(it->key, key)) return IniValueText(it->value);
        return std::nullopt;
    };
    // Only these three readers see the overrides; every other setting keeps what was loaded.
    ReadOptimizeChecks(overridden, settings.Optimize);
    ReadExtraSettings(overridden, settings.Extra);
    ReadBoolKey(overridden, kSectionExtra, kKeyHotSpotsReport, settings.HotSpotsReport);
    return settings;
}

OptimizeOptions MakeOptimizeOptions(const RunFields& fields, const OptimizeChecks& checks, const ExtraSettings& extra) {
    OptimizeOptions options;
    options.inputAsTyped = fields.input;
    // The typed input keeps its quotes for the reference header, while the path used for opening
    // has them stripped.
    options.inputPath = StripQuotes(fields.input);
    options.outputPath = fields.output;
    options.ExcludeNonsence = checks.ExcludeNonsence;
    options.ExcludeTime = checks.ExcludeTime;
    options.ExcludeModule = checks.ExcludeModule;
    options.ExcludeDumping = checks.ExcludeDumping;
    options.BuildRefFile = checks.BuildRefFile;
    options.FunctionHierarchy = checks.FunctionHierarchy;
    options.SQLList = checks.SQLList;
    options.maxSizeKB = fields.maxSizeKB;
    options.timeFrom = fields.timeFrom;
    options.textFrom = fields.textFrom;
    options.FuncAddText = extra.FuncAddText;
    options.SQLsAddText = extra.SQLsAddText;
    options.ExportAllFuncCalls = extra.ExportAllFuncCalls;
    options.ExportFuncSummary = extra.ExportFuncSummary;
    options.SQL_DetailStatements = extra.SQL_DetailStatements;
    // HotSpotsReport keeps its default here; PlanRun sets it from the settings.
    options.HotSpotsCsv = fields.hotSpotsCsv;
    return options;
}

RunPlan PlanRun(const RunFields& fields, const Settings& settings) {
    RunPlan plan;
    plan.options = MakeOptimizeOptions(fields, settings.Optimize, settings.Extra);
    plan.options.HotSpotsReport = settings.HotSpotsReport;
    if (fields.patternsFile) {
        plan.environment.patternFiles = {*fields.patternsFile};
    } else {
        // Without a given pattern file, the user's list is tried before the installed one.
        plan.environment.patternFiles = {IrrelevantFilePath(), InstalledIrrelevantFilePath()};
    }
    return plan;
}

int32_t MaxSizeFromField(std::string_view text) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return 0;
    // One sign is taken after leading blanks, then digits up to the first other character: "  -12"
    // gives -12, "12kb" gives 12, " " or "-" alone gives 0, and "3000000000" gives 0 because it
    // passes INT32_MAX.
    const bool negative = text[at] == '-';
    if (negative || text[at] == '+') ++at;
    // The field holds at most six characters; more digits than fit are
    // not a size this field can hold.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

RunFields RunFieldsFromWindow(const RunFieldTexts& texts) {
    RunFields fields;
    fields.input = texts.input;
    // The output is stripped of quotes here, but the input only in MakeOptimizeOptions, which also
    // keeps its typed form.
    fields.output = StripQuotes(texts.output);
    fields.maxSizeKB = MaxSizeFromField(texts.maxSize);
    fields.timeFrom = texts.timeFrom;
    fields.textFrom = texts.textFrom;
    return fields;
}

// The folder text is joined as given, with no separator added.
std::string InstalledIrrelevantFilePath() { return ExecutableFolder() + "irrelevant.txt"; }
