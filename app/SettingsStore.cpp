#include "app/SettingsStore.h"

#include "app/FileSystem.h"

namespace {

constexpr std::string_view kSettingsFileName = "Sifteron.ini";
constexpr std::string_view kPatternsFileName = "irrelevant.txt";

// No user sets ExcludeNonsence to this; reading it back means the key is missing.
constexpr int kMissingMark = 99;

std::string_view OptimizeKeyOf(bool OptimizeChecks::*field) {
    for (const OptimizeKey& k : OptimizeKeys())
        if (k.field == field) return k.key;
    return {};
}

KeyReader ReaderOf(const IniFile& file) {
    return [&file](std::string_view section, std::string_view key) { return file.ReadValue(section, key); };
}

}  // namespace

std::string SettingsFilePath() { return GetSettingsFolder() + std::string(kSettingsFileName); }

std::string IrrelevantFilePath() { return GetSettingsFolder() + std::string(kPatternsFileName); }

std::string InstalledSettingsFilePath() { return ExecutableFolder() + std::string(kSettingsFileName); }

void LoadSettings(SettingsHolder& window, ExtraSettings& extra) {
    LoadSettings(window, extra, IniFile(SettingsFilePath()), IniFile(InstalledSettingsFilePath()));
}

void LoadSettings(SettingsHolder& window, ExtraSettings& extra, const IniFile& userFile,
                  const IniFile& installedFile) {
    const int mark = userFile.ReadInteger(kSectionOptimize, OptimizeKeyOf(&OptimizeChecks::ExcludeNonsence),
                                          kMissingMark);
    LoadSettingsFrom(mark != kMissingMark ? userFile : installedFile, window, extra);
}

void LoadSettingsFrom(const IniFile& file, SettingsHolder& window, ExtraSettings& extra) {
    window.SetInputFolder(file.ReadString(kSectionGeneral, kKeySourcePath, kDefaultFolder));
    window.SetOutputFolder(file.ReadString(kSectionGeneral, kKeyDestinationPath, kDefaultFolder));
    OptimizeChecks checks;
    ReadOptimizeChecks(ReaderOf(file), checks);
    window.SetChecks(checks);
    const int left = file.ReadInteger(kSectionGeneral, kKeyLeft, window.Left());
    const int top = file.ReadInteger(kSectionGeneral, kKeyTop, window.Top());
    window.SetPosition(left, top);
    LoadExtraSettings(file, extra);
}

void LoadExtraSettings(const IniFile& file, ExtraSettings& extra) { ReadExtraSettings(ReaderOf(file), extra); }

void SaveSettings(const SettingsHolder& window, const ExtraSettings& extra) {
    IniFile file(SettingsFilePath());
    SaveSettings(window, extra, file);
}

void SaveSettings(const SettingsHolder& window, const ExtraSettings& extra, IniFile& file) {
    file.WriteString(kSectionGeneral, kKeySourcePath, window.InputFolder());
    file.WriteString(kSectionGeneral, kKeyDestinationPath, window.OutputFolder());
    const OptimizeChecks checks = window.Checks();
    for (const OptimizeKey& k : OptimizeKeys()) file.WriteBool(kSectionOptimize, k.key, checks.*k.field);
    file.WriteInteger(kSectionGeneral, kKeyLeft, window.Left());
    file.WriteInteger(kSectionGeneral, kKeyTop, window.Top());
    SaveExtraSettings(file, extra);
}

void SaveExtraSettings(IniFile& file, const ExtraSettings& extra) {
    for (const ExtraKey& k : ExtraKeys()) {
        if (k.text) {
            file.WriteString(k.section, k.key, extra.*k.text);
        } else {
            file.WriteBool(k.section, k.key, extra.*k.flag);
        }
    }
}
