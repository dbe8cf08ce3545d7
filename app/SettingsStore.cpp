/*
 * Loads and saves the settings through IniFile by walking the key tables of SettingsTables with a
 * KeyReader or KeyWriter bound to one file. LoadSettings picks the user's file or the installed
 * one by probing a single key. LoadSettingsFrom then reads GENERAL, OPTIMIZE, EXTRA and TRAYBAR,
 * and HotSpotsReport last. Saving goes the other way through WriteSettings in one fixed key order.
 * Every path is rebuilt from GetSettingsFolder at each call, and that call may create the folder.
 */
#include "app/SettingsStore.h"

#include "app/FileSystem.h"

namespace {

constexpr std::string_view kSettingsFileName = "Sifteron.ini";
constexpr std::string_view kPatternsFileName = "irrelevant.txt";

// No user sets ExcludeNonsence to this; reading it back means the key is missing.
constexpr int kMissingMark = 99;

// Looks up the key name in OptimizeKeys by member pointer, so the probe in LoadSettings spells the
// key as the loaders do. A field that is not in the table gives an empty name.
std::string_view OptimizeKeyOf(bool OptimizeChecks::*field) {
    for (const OptimizeKey& k : OptimizeKeys())
        if (k.field == field) return k.key;
    return {};
}

// The reader holds the file by reference, so it must not outlive the file; each caller here uses
// it within the same statement or function.
KeyReader ReaderOf(const IniFile& file) {
    return [&file](std::string_view section, std::string_view key) { return file.ReadValue(section, key); };
}

KeyWriter WriterOf(IniFile& file) {
    return [&file](std::string_view section, std::string_view key, const std::string& value) {
        file.WriteString(section, key, value);
    };
}

void WriteExtraSettings(const ExtraSettings& extra, const KeyWriter& write) {
    // Text entries write their string as it stands, and boolean entries write "1" or "0", in
    // ExtraKeys order.
    for (const ExtraKey& k : ExtraKeys()) write(k.section, k.key, k.text ? extra.*k.text : extra.*k.flag ? "1" : "0");
}

}  // namespace

// The folder is looked up again at each call, so these paths follow any change of the folder
// between calls.
std::string SettingsFilePath() { return GetSettingsFolder() + std::string(kSettingsFileName); }

std::string IrrelevantFilePath() { return GetSettingsFolder() + std::string(kPatternsFileName); }

std::string InstalledSettingsFilePath() { return ExecutableFolder() + std::string(kSettingsFileName); }

Settings LoadSettings(int left, int top, SettingsOrigin* origin) {
    return LoadSettings(IniFile(SettingsFilePath()), IniFile(InstalledSettingsFilePath()), left, top, origin);
}

Settings LoadSettings(const IniFile& userFile, const IniFile& installedFile, int left, int top,
                      SettingsOrigin* origin) {
    // A user file without the key reads back as kMissingMark (99), and the installed file is used
    // instead; any other value, 0 included, keeps the user's file.
    const int mark = userFile.ReadInteger(kSectionOptimize, OptimizeKeyOf(&OptimizeChecks::ExcludeNonsence),
                                          kMissingMark);
    const IniFile& file = mark != kMissingMark ? userFile : installedFile;
    // userFileIgnored is true only when the installed file was chosen while a user file exists on
    // disk; nothing is written when origin is null.
    if (origin) *origin = {file.Path(), &file != &userFile && FileExists(userFile.Path())};
    return LoadSettingsFrom(file, left, top);
}

Settings LoadSettingsFrom(const IniFile& file, int left, int top) {
    Settings settings;
    settings.SourcePath = file.ReadString(kSectionGeneral, kKeySourcePath, kDefaultFolder);
    settings.DestinationPath = file.ReadString(kSectionGeneral, kKeyDestinationPath, kDefaultFolder);
    ReadOptimizeChecks(ReaderOf(file), settings.Optimize);
    // The caller supplies the defaults for X and Y, so a missing key leaves the window where it
    // already is.
    settings.X = file.ReadInteger(kSectionGeneral, kKeyLeft, left);
    settings.Y = file.ReadInteger(kSectionGeneral, kKeyTop, top);
    LoadExtraSettings(file, settings.Extra);
    // An absent HotSpotsReport leaves the false that Settings starts with.
    ReadBoolKey(ReaderOf(file), kSectionExtra, kKeyHotSpotsReport, settings.HotSpotsReport);
    return settings;
}

void LoadExtraSettings(const IniFile& file, ExtraSettings& extra) { ReadExtraSettings(ReaderOf(file), extra); }

void SaveSettings(const Settings& settings) {
    IniFile file(SettingsFilePath());
    SaveSettings(settings, file);
}

void SaveSettings(const Settings& settings, IniFile& file) {
    // The probe runs before the first write, so it sees the file as it was before this save.
    WriteSettings(settings, WriterOf(file), file.ReadValue(kSectionExtra, kKeyHotSpotsReport).has_value());
}

void WriteSettings(const Settings& settings, const KeyWriter& write, bool fileHoldsHotSpotsReport) {
    write(kSectionGeneral, kKeySourcePath, settings.SourcePath);
    write(kSectionGeneral, kKeyDestinationPath, settings.DestinationPath);
    // Each OPTIMIZE key is written in table order as "1" or "0".
    for (const OptimizeKey& k : OptimizeKeys()) write(kSectionOptimize, k.key, settings.Optimize.*k.field ? "1" : "0");
    write(kSectionGeneral, kKeyLeft, std::to_string(settings.X));
    write(kSectionGeneral, kKeyTop, std::to_string(settings.Y));
    WriteExtraSettings(settings.Extra, write);
    if (settings.HotSpotsReport || fileHoldsHotSpotsReport)
        write(kSectionExtra, kKeyHotSpotsReport, settings.HotSpotsReport ? "1" : "0");
}

void SaveExtraSettings(IniFile& file, const ExtraSettings& extra) { WriteExtraSettings(extra, WriterOf(file)); }
