// The settings file Sifteron.ini: where it lives, and loading and saving the
// user's choices. The keys and their defaults are listed in SettingsTables.h.
#pragma once

#include <string>

#include "app/ExtraSettings.h"
#include "app/IniFile.h"
#include "app/SettingsTables.h"

// The values of the settings file that the main window keeps in its controls
// between load and save. The window implements it, and so does the command
// line, which has no window but takes the same choices.
class SettingsHolder {
public:
    virtual ~SettingsHolder() = default;

    // The folders in which the browse dialogs of the Input File and Output
    // File fields open.
    virtual std::string InputFolder() const = 0;
    virtual void SetInputFolder(const std::string& folder) = 0;
    virtual std::string OutputFolder() const = 0;
    virtual void SetOutputFolder(const std::string& folder) = 0;

    // The ticked states of the seven optimization check boxes.
    virtual OptimizeChecks Checks() const = 0;
    virtual void SetChecks(const OptimizeChecks& checks) = 0;

    // The main window's left and top edge, in screen pixels.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void SetPosition(int left, int top) = 0;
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

// Loads the file at SettingsFilePath into the window and the extra settings.
// A file without OPTIMIZE ExcludeNonsence counts as no file at all: then the
// file beside the executable is read instead. Missing keys take the defaults
// of the tables; X and Y default to the window's current position.
void LoadSettings(SettingsHolder& window, ExtraSettings& extra);
void LoadSettings(SettingsHolder& window, ExtraSettings& extra, const IniFile& userFile,
                  const IniFile& installedFile);
// Every key from this one file, without the switch to another file.
void LoadSettingsFrom(const IniFile& file, SettingsHolder& window, ExtraSettings& extra);

// Writes all 24 keys to SettingsFilePath (never to the executable's folder),
// one key at a time. Throws IniWriteError at the first key that cannot be
// written; the keys after it are not written.
void SaveSettings(const SettingsHolder& window, const ExtraSettings& extra);
void SaveSettings(const SettingsHolder& window, const ExtraSettings& extra, IniFile& file);

// The sections EXTRA and TRAYBAR.
void LoadExtraSettings(const IniFile& file, ExtraSettings& extra);
void SaveExtraSettings(IniFile& file, const ExtraSettings& extra);
