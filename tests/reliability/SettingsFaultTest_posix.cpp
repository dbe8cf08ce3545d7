// A settings folder that cannot be created leads to the program's folder,
// without a message, and loading from there gives the defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/FileSystem.h"
#include "app/SettingsStore.h"
#include "tests/TestSupport.h"

namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    // The earlier value is kept only if the variable was set; setenv's third argument 1 overwrites
    // it.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // Puts the earlier value back, or removes the variable when none existed.
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SettingsFolderFault, FolderThatCannotBeCreated) {
    TempDir dir;
    const std::string blocker = dir.Path("home");
    WriteFileBytes(blocker, "a file where the home folder should be");
    // HOME names a regular file, so no folder under it, the XDG path included, can be created.
    const ScopedVariable home("HOME", blocker);
    const ScopedVariable config("XDG_CONFIG_HOME", blocker + "/config");

    EXPECT_EQ(GetSettingsFolder(), ExecutableFolder());
    EXPECT_EQ(ReadFileBytes(blocker), "a file where the home folder should be");
    // A Sifteron.ini there would be loaded instead of the defaults checked below.
    if (FileExists(ExecutableFolder() + "Sifteron.ini")) GTEST_SKIP() << "the program's folder holds a Sifteron.ini";

    // X and Y come from the arguments, 1 and 2, as the checks below show.
    const Settings settings = LoadSettings(1, 2);
    EXPECT_EQ(settings.SourcePath, std::string(kDefaultFolder));
    EXPECT_EQ(settings.DestinationPath, std::string(kDefaultFolder));
    EXPECT_TRUE(settings.Optimize.ExcludeNonsence && settings.Optimize.FunctionHierarchy &&
                !settings.Optimize.ExcludeTime);
    EXPECT_EQ(settings.X, 1);
    EXPECT_EQ(settings.Y, 2);
    EXPECT_EQ(settings.Extra.FuncAddText, kDefaultFuncAddText);
}

}  // namespace
