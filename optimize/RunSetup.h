// From the user's choices to one optimization run: the settings the run
// takes, the fields of the run (input, output, size cap, start time and
// text), and the pattern files tried in order. The command line and the main
// window both start a run through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsStore.h"
#include "optimize/OptimizationRun.h"

// The values of one run that are not settings: the main window's fields, or
// the command line's arguments.
struct RunFields {
    std::string input;  // as typed: a name in double quotes is read without them
    std::string output;
    int32_t maxSizeKB = 0;  // 0 or less: no cap
    std::string timeFrom = "00:00:00";
    std::string textFrom;
    // The pattern list; without one, the user's irrelevant.txt, else the one
    // installed beside the program.
    std::optional<std::string> patternsFile;
    // The tables of the hot-spot page as CSV files beside it too.
    bool hotSpotsCsv = false;
};

// One key of OPTIMIZE or EXTRA given a value for this run only.
struct SettingOverride {
    std::string key;
    std::string value;
};

// True when `key` names a key of OPTIMIZE or EXTRA (letter case aside),
// HotSpotsReport included.
bool IsRunSettingKey(const std::string& key);

// The settings a run takes: the user's Sifteron.ini as the main window loads
// it, or the one file named (keys it lacks take their defaults); then each
// override, read as the settings file's value would be, the last one of a
// key winning. `origin` tells which file was read.
Settings RunSettings(const std::optional<std::string>& settingsFile, const std::vector<SettingOverride>& overrides,
                     SettingsOrigin* origin = nullptr);

// The texts of the main window's run fields, as they stand.
struct RunFieldTexts {
    std::string input;
    std::string output;
    std::string maxSize;
    std::string timeFrom;
    std::string textFrom;
};

// The run fields of the main window: the output without the double quotes
// the field puts around a picked name with a blank; the size field's number
// truncated to a whole number, 0 when the field is empty or holds no number.
RunFields RunFieldsFromWindow(const RunFieldTexts& texts);
int32_t MaxSizeFromField(std::string_view text);

// irrelevant.txt beside the program: the list installed with it.
std::string InstalledIrrelevantFilePath();

// What RunOptimization takes.
struct RunPlan {
    OptimizeOptions options;
    RunEnvironment environment;
};

// The options from the fields and the settings (the check boxes and the
// report options); the pattern files to try in order.
RunPlan PlanRun(const RunFields& fields, const Settings& settings);

// The options alone (the pattern files aside).
OptimizeOptions MakeOptimizeOptions(const RunFields& fields, const OptimizeChecks& checks, const ExtraSettings& extra);
