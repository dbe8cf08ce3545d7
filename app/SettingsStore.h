// The settings file Sifteron.ini: where it lives, and loading and saving the
// user's choices. The keys and their defaults are listed in SettingsTables.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/ExtraSettings.h"
#include "app/IniFile.h"
#include "app/SettingsTables.h"

// Everything Sifteron.ini holds, as a plain value: the main window copies it
// into its controls after loading and back before saving; the command line
// takes the options from it.
struct Settings {
    // The folders in which the browse dialogs of the Input File and Output
    // File fields open (GENERAL SourcePath and DestinationPath).
    std::string SourcePath{kDefaultFolder};
    std::string DestinationPath{kDefaultFolder};
    // The main window's left and top edge, in screen pixels (GENERAL X and Y).
    int X = kDefaultLeft;
    int Y = kDefaultTop;
    // The ticked states of the seven optimization check boxes (OPTIMIZE).
    OptimizeChecks Optimize;
    // The report and tray options (EXTRA and TRAYBAR).
    ExtraSettings Extra;
    // The hot-spot page beside the reports (EXTRA HotSpotsReport).
    bool HotSpotsReport = false;
};

// The per-user folder of Sifteron.ini and irrelevant.txt, with its trailing
// separator. Found (and created) anew at every call; when it cannot be found
// or created, the executable's folder.
std::string GetSettingsFolder();
std::string SettingsFilePath();
std::string IrrelevantFilePath();
// Sifteron.ini beside the executable, left there by earlier installations.
std::string InstalledSettingsFilePath();

bool FolderExists(const std::string& folder);

// Which file a load read its values from.
struct SettingsOrigin {
    std::string path;             // the file read (it may not exist: then every default applies)
    bool userFileIgnored = false; // the user's file exists but lacks OPTIMIZE ExcludeNonsence
};

// Loads the file at SettingsFilePath. A file without OPTIMIZE ExcludeNonsence
// counts as no file at all: then the file beside the executable is read
// instead. Missing keys take the defaults of the tables; X and Y default to
// `left` and `top`, the window's position when it loads them.
Settings LoadSettings(int left = kDefaultLeft, int top = kDefaultTop, SettingsOrigin* origin = nullptr);
Settings LoadSettings(const IniFile& userFile, const IniFile& installedFile, int left = kDefaultLeft,
                      int top = kDefaultTop, SettingsOrigin* origin = nullptr);
// Every key from this one file, without the switch to another file.
Settings LoadSettingsFrom(const IniFile& file, int left = kDefaultLeft, int top = kDefaultTop);

// Writes one key of the settings file; throws IniWriteError when it cannot.
using KeyWriter = std::function<void(std::string_view section, std::string_view key, const std::string& value)>;

// Writes all 24 keys to SettingsFilePath (never to the executable's folder),
// one key at a time, then HotSpotsReport when it is on or the file holds it
// already (so that turning it off is kept). Throws IniWriteError at the
// first key that cannot be written; the keys after it are not written.
void SaveSettings(const Settings& settings);
void SaveSettings(const Settings& settings, IniFile& file);
// The same keys, in the same order, to any writer; `fileHoldsHotSpotsReport`
// tells whether the file written to has that key.
void WriteSettings(const Settings& settings, const KeyWriter& write, bool fileHoldsHotSpotsReport = false);

// The sections EXTRA and TRAYBAR.
void LoadExtraSettings(const IniFile& file, ExtraSettings& extra);
void SaveExtraSettings(IniFile& file, const ExtraSettings& extra);
