/*
 * Builds jde.ini's path from the Windows folder; an empty folder is used when it cannot be read
 * into 100 bytes.
 */
#include <windows.h>

#include "client/JdeIni.h"

std::string JdeIniPath() {
    char folder[100];
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) folder[0] = '\0';
    return JdeIniPathIn(folder);
}
