/*
 * Reads and writes the DEBUG and SIGNON keys of jde.ini through IniFile, and builds jde.ini's path
 * from a folder.
 */
#include "client/JdeIni.h"

std::string JdeIniPathIn(std::string_view windowsFolder) {
    std::string path(windowsFolder);
    // A backslash is added only when one is missing: "C:\WINDOWS" gives "C:\WINDOWS\jde.ini". An
    // empty folder gives "jde.ini" alone.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + "jde.ini";
}

bool DebugIsOn(const IniFile& jdeIni) {
    const std::string output = jdeIni.ReadString(kDebugSection, kOutputKey, "NONE");
    return output == "FILE" || output == "BOTH";
}

void SwitchDebugOn(IniFile& jdeIni) {
    // Output is written before LEVEL.
    jdeIni.WriteString(kDebugSection, kOutputKey, "FILE");
    jdeIni.WriteString(kDebugSection, kLevelKey, kDebugLevels);
}

void SwitchDebugOff(IniFile& jdeIni) { jdeIni.WriteString(kDebugSection, kOutputKey, "NONE"); }

std::string CurrentEnvironment(const IniFile& jdeIni) { return jdeIni.ReadString(kSignOnSection, kLastEnvironmentKey, ""); }
