// The client's local trace: finding it, its size as the main window shows
// it, and emptying it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/FileSystem.h"
#include "app/IniFile.h"

inline constexpr std::string_view kDefaultDebugLog = "C:\\JDEDEBUG.LOG";

// C:\JDEDEBUG.LOG when that file exists (jde.ini is not read then);
// otherwise the file DEBUG DebugFile names (C:\JDEDEBUG.LOG when the key is
// missing) when it exists; otherwise empty. Looked up anew at every use.
std::string FindDebugLog(const IniFile& jdeIni, const FileTest& exists);
std::string FindDebugLog(const IniFile& jdeIni);

// The size in whole MB, halves to the even neighbour, from the true 64-bit
// size: "0 MB" for anything under half a MB.
std::string DebugLogSizeText(int64_t bytes);

// Sets the file's length to 0 while other programs go on reading and
// writing it (the client keeps its trace open); the file is emptied, not
// deleted. False when it cannot be opened or cut (`reason` says why).
bool EraseDebugLog(const std::string& path, std::string& reason);

// The trace Erase empties: the one found, when it is still there; otherwise
// the file the user picks in the search dialog (`search`), for this one erase.
// Nothing when the search is cancelled or picks no existing file.
using TraceSearch = std::function<std::optional<std::string>()>;
std::optional<std::string> TraceToErase(const std::string& found, const FileTest& exists,
                                        const TraceSearch& search);
