// The settings folder on Linux: the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) + "Sifteron/", the executable's folder
// when that cannot be made.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/FileSystem.h"
#include "app/SettingsStore.h"

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return {};
}

// A relative $XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
std::string ConfigurationFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

// Creates the folder and any missing folder above it, readable by the user
// alone, as the XDG rules ask for configuration folders. Whether it worked
// shows in whether the folder exists afterwards.
void CreateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string GetSettingsFolder() {
    std::string base = ConfigurationFolder();
    if (base.empty()) return ExecutableFolder();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string folder = base + "/Sifteron";
    CreateFolders(folder);
    if (!FolderExists(folder)) return ExecutableFolder();
    return folder + "/";
}

bool FolderExists(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
