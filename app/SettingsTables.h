// The keys of the settings file that hold options, in the order they are read
// and written, each tied to its field. The loaders and savers of the settings
// store and the command line's --settings / --set all walk these tables.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ExtraSettings.h"

// The ticked states of the main window's optimization check boxes.
struct OptimizeChecks {
    bool ExcludeNonsence = true;
    bool ExcludeDumping = false;
    bool ExcludeTime = false;
    bool ExcludeModule = true;
    bool BuildRefFile = false;
    bool FunctionHierarchy = true;
    bool SQLList = true;
};

inline constexpr std::string_view kSectionGeneral = "GENERAL";
inline constexpr std::string_view kSectionOptimize = "OPTIMIZE";
inline constexpr std::string_view kSectionExtra = "EXTRA";
inline constexpr std::string_view kSectionTraybar = "TRAYBAR";

// The keys of GENERAL: the folders in which the browse dialogs of the Input
// File and Output File fields open, and the main window's left and top edge.
inline constexpr std::string_view kKeySourcePath = "SourcePath";
inline constexpr std::string_view kKeyDestinationPath = "DestinationPath";
inline constexpr std::string_view kKeyLeft = "X";
inline constexpr std::string_view kKeyTop = "Y";
inline constexpr std::string_view kDefaultFolder = "C:\\";
// Where the main window is created; also the defaults of X and Y.
inline constexpr int kDefaultLeft = 206;
inline constexpr int kDefaultTop = 112;

struct OptimizeKey {
    std::string_view key;
    bool OptimizeChecks::*field;
};

// A key of EXTRA or TRAYBAR: a text or a boolean field of ExtraSettings.
struct ExtraKey {
    std::string_view section;
    std::string_view key;
    std::string ExtraSettings::*text;  // nullptr for booleans
    bool ExtraSettings::*flag;         // nullptr for texts
};

// EXTRA HotSpotsReport (boolean, default 0): the hot-spot page beside the
// reports. A key added after the 24 above, so it is written only once it has
// been turned on: the file of a user who never did keeps its 24 keys.
inline constexpr std::string_view kKeyHotSpotsReport = "HotSpotsReport";

// The seven booleans of OPTIMIZE, in file order.
std::span<const OptimizeKey> OptimizeKeys();
// The twelve keys of EXTRA and then ShowEnvironment of TRAYBAR, in file order.
std::span<const ExtraKey> ExtraKeys();

// Reads a key's value text as the profile calls return it; nothing when the
// key (or its file) is missing.
using KeyReader = std::function<std::optional<std::string>(std::string_view section, std::string_view key)>;

// Booleans are integers (decimal or 0x/0X/$ hex) and any non-zero one is true;
// an unreadable value keeps the field's current value, which is its default.
void ReadOptimizeChecks(const KeyReader& read, OptimizeChecks& checks);
void ReadExtraSettings(const KeyReader& read, ExtraSettings& extra);
// One boolean key read the same way.
void ReadBoolKey(const KeyReader& read, std::string_view section, std::string_view key, bool& field);
