// The client's jde.ini: where it lives, whether the client writes its debug
// trace, switching that on and off, and the environment it last signed on
// to. Everything is read anew at each use: another program may change the
// file at any time.
#pragma once

#include <string>
#include <string_view>

#include "app/IniFile.h"

inline constexpr std::string_view kDebugSection = "DEBUG";
inline constexpr std::string_view kOutputKey = "Output";
inline constexpr std::string_view kLevelKey = "LEVEL";
inline constexpr std::string_view kDebugFileKey = "DebugFile";
inline constexpr std::string_view kSignOnSection = "SIGNON";
inline constexpr std::string_view kLastEnvironmentKey = "LASTENV";

// What switching the trace on writes into LEVEL, replacing what was there.
inline constexpr std::string_view kDebugLevels =
    "BSFN,EVENTS,SF_CONTROL,SF_GRID,SF_PARENT_CHILD,SF_GENERAL,SF_MESSAGING,SF_WORKFLOW,SF_WORKFLOW_ADMIN,"
    "SF_MEDIA_OBJ";

// Shown after each switch. "EntepriseOne" is spelled as users have always
// seen it; kept so on purpose.
inline constexpr std::string_view kSwitchTakesEffectLater = "This change will take effect after EntepriseOne restarts";

// jde.ini in the Windows folder, as the system reports the folder (on other
// systems there is none: empty). The rule alone, for any folder text.
std::string JdeIniPath();
std::string JdeIniPathIn(std::string_view windowsFolder);

// On when DEBUG Output is exactly "FILE" or "BOTH"; any other value, another
// letter case, a missing key or a missing file is off.
bool DebugIsOn(const IniFile& jdeIni);

// On writes Output=FILE and then LEVEL; Off writes Output=NONE and leaves
// LEVEL as it is. A missing file is created with its DEBUG section. Every
// other byte of the file stays. Throws IniWriteError ("Unable to write to
// <path>") at the first key that cannot be written.
void SwitchDebugOn(IniFile& jdeIni);
void SwitchDebugOff(IniFile& jdeIni);

// SIGNON LASTENV; empty when missing.
std::string CurrentEnvironment(const IniFile& jdeIni);
