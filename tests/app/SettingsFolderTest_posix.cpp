// The settings folder on Linux: $XDG_CONFIG_HOME, else ~/.config, + "Sifteron/".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/FileSystem.h"
#include "app/SettingsStore.h"
#include "tests/TestSupport.h"

namespace {

// Sets an environment variable (nothing: unsets it) for the life of the object.
class ScopedEnvironment {
public:
    // The old value is read before any change. If the variable was unset, saved_ stays empty and
    // the destructor unsets it again.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        Set(value);
    }
    // Puts back the value found at construction, or the unset state.
    ~ScopedEnvironment() { Set(saved_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) setenv(name_, value->c_str(), 1);
        else unsetenv(name_);
    }
    // Not owned; the name must outlive the object, as the string literals passed here do.
    const char* name_;
    std::optional<std::string> saved_;
};

// An empty or relative XDG_CONFIG_HOME falls back to $HOME/.config. A path below a regular file
// cannot be created, so the executable's folder is used. FolderExists is checked afterwards, so
// GetSettingsFolder must create the folder it returns.
TEST(SettingsFolder, ComesFromTheUsersConfigurationFolder) {
    TempDir dir;
    const std::string home = dir.Path("home");
    const std::string config = dir.Path("config");
    const std::string file = dir.Path("file");
    WriteFileBytes(file, "x");
    const struct {
        std::optional<std::string> xdgConfigHome;
        std::string expected;
    } cases[] = {
        {config, config + "/Sifteron/"},
        {config + "/", config + "/Sifteron/"},
        {std::nullopt, home + "/.config/Sifteron/"},
        {std::string(), home + "/.config/Sifteron/"},
        {std::string("relative/config"), home + "/.config/Sifteron/"},  // ignored, as the XDG rules say
        {file + "/config", ExecutableFolder()},                          // cannot be made
    };
    // Declared before the loop, so HOME holds for every case and is put back only after each case
    // has put back its own XDG_CONFIG_HOME.
    const ScopedEnvironment homeVariable("HOME", home);
    for (const auto& c : cases) {
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        const std::string folder = GetSettingsFolder();
        EXPECT_EQ(folder, c.expected) << c.xdgConfigHome.value_or("(unset)");
        EXPECT_TRUE(FolderExists(folder)) << folder;
        EXPECT_EQ(SettingsFilePath(), folder + "Sifteron.ini");
        EXPECT_EQ(IrrelevantFilePath(), folder + "irrelevant.txt");
    }
}

TEST(SettingsFolder, FolderExistsAnswersForFoldersOnly) {
    TempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    EXPECT_TRUE(FolderExists(dir.Path("")));
    EXPECT_TRUE(FolderExists(dir.Path(".")));
    EXPECT_FALSE(FolderExists(dir.Path("file")));
    EXPECT_FALSE(FolderExists(dir.Path("missing")));
    // An empty path names no folder and answers false.
    EXPECT_FALSE(FolderExists(""));
}

}  // namespace
