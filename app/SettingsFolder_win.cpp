// The settings folder on Windows, found as earlier releases found it so that
// their users keep their Sifteron.ini: the per-user application-data folder
// that the registry names, else the older per-user location under
// "Documents and Settings", else the executable's folder.
#include <windows.h>

#include "app/FileSystem.h"
#include "app/Registry_win.h"
#include "app/SettingsStore.h"

namespace {

constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kVolatileEnvironment[] = "Volatile Environment";

// The application-data folder as the registry names it; empty when it does not.
std::string ApplicationDataFromRegistry() {
    if (RegistryKeyExists(HKEY_CURRENT_USER, kShellFolders))
        return ReadRegistryText(HKEY_CURRENT_USER, kShellFolders, "AppData").value_or("");
    return ReadRegistryText(HKEY_CURRENT_USER, kVolatileEnvironment, "APPDATA").value_or("");
}

// The application-data folder of systems before Vista, built from the logon
// name and the drive of the system folder; empty when there is no logon name.
std::string OlderApplicationData() {
    char user[100];
    DWORD userLength = sizeof user;
    if (!GetUserNameA(user, &userLength)) user[0] = '\0';
    char system[100];
    const UINT systemLength = GetSystemDirectoryA(system, sizeof system);
    if (systemLength == 0 || systemLength >= sizeof system) system[0] = '\0';
    if (user[0] == '\0') return {};
    return std::string(system).substr(0, 3) + "Documents and Settings\\" + user + "\\Application Data\\";
}

}  // namespace

std::string GetSettingsFolder() {
    std::string base = ApplicationDataFromRegistry();
    if (!base.empty() && FolderExists(base)) {
        if (base.back() != '\\') base += '\\';
    } else {
        base = OlderApplicationData();
        if (base.empty() || !FolderExists(base)) return ExecutableFolder();
    }
    const std::string folder = base + "Sifteron";
    if (!CreateDirectoryA(folder.c_str(), nullptr) && !FolderExists(folder)) return ExecutableFolder();
    return folder + "\\";
}

// A folder exists when a search for any entry in it finds one, "." and ".."
// included (so a drive's empty root folder counts as missing, as it did in
// earlier releases). An empty path names no folder.
bool FolderExists(const std::string& folder) {
    if (folder.empty()) return false;
    std::string pattern = folder;
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}
