/*
 * Locates the client's trace, formats its size in MB, empties it, and chooses which file an Erase
 * acts on. The existence test is a parameter, so each choice can be made against any set of files.
 */
#include "client/DebugLog.h"

#include "app/FileSystem.h"
#include "base/Arithmetic.h"
#include "client/JdeIni.h"

std::string FindDebugLog(const IniFile& jdeIni, const FileTest& exists) {
    const std::string usual(kDefaultDebugLog);
    // The usual path is tried first, so jde.ini's DebugFile key is read only when that file is
    // missing.
    if (exists(usual)) return usual;
    const std::string named = jdeIni.ReadString(kDebugSection, kDebugFileKey, kDefaultDebugLog);
    return exists(named) ? named : std::string();
}

std::string FindDebugLog(const IniFile& jdeIni) { return FindDebugLog(jdeIni, FileExists); }

std::string DebugLogSizeText(int64_t bytes) {
    // 1572864 bytes is 1.5 MB and rounds to the even 2; 2.5 MB also gives 2.
    return std::to_string(DivideRoundingToEven(bytes, 1024 * 1024)) + " MB";
}

bool EraseDebugLog(const std::string& path, std::string& reason) {
    // reason is set only on failure, from the last system error.
    if (EmptyFile(path)) return true;
    reason = LastSystemError();
    return false;
}

std::optional<std::string> TraceToErase(const std::string& found, const FileTest& exists,
                                        const TraceSearch& search) {
    // The trace may have gone since the tick that enabled the button.
    if (!found.empty() && exists(found)) return found;
    std::optional<std::string> picked = search();
    // The picked file is checked as well, so a cancelled search or a name that no longer exists
    // gives nothing.
    if (!picked || !exists(*picked)) return std::nullopt;
    return picked;
}
