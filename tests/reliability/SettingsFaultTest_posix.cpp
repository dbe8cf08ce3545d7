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
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class RecordingWindow final : public SettingsHolder {
public:
    std::string InputFolder() const override { return input; }
    void SetInputFolder(const std::string& folder) override { input = folder; }
    std::string OutputFolder() const override { return output; }
    void SetOutputFolder(const std::string& folder) override { output = folder; }
    OptimizeChecks Checks() const override { return checks; }
    void SetChecks(const OptimizeChecks& c) override { checks = c; }
    int Left() const override { return left; }
    int Top() const override { return top; }
    void SetPosition(int l, int t) override {
        left = l;
        top = t;
    }

    std::string input = "unset", output = "unset";
    OptimizeChecks checks{false, true, true, false, true, false, false};
    int left = 1, top = 2;
};

TEST(SettingsFolderFault, FolderThatCannotBeCreated) {
    TempDir dir;
    const std::string blocker = dir.Path("home");
    WriteFileBytes(blocker, "a file where the home folder should be");
    const ScopedVariable home("HOME", blocker);
    const ScopedVariable config("XDG_CONFIG_HOME", blocker + "/config");

    EXPECT_EQ(GetSettingsFolder(), ExecutableFolder());
    EXPECT_EQ(ReadFileBytes(blocker), "a file where the home folder should be");
    if (FileExists(ExecutableFolder() + "Sifteron.ini")) GTEST_SKIP() << "the program's folder holds a Sifteron.ini";

    RecordingWindow window;
    ExtraSettings extra;
    extra.FuncAddText.clear();  // a key that is missing keeps what the field holds
    LoadSettings(window, extra);
    EXPECT_EQ(window.input, std::string(kDefaultFolder));
    EXPECT_EQ(window.output, std::string(kDefaultFolder));
    EXPECT_TRUE(window.checks.ExcludeNonsence && window.checks.FunctionHierarchy && !window.checks.ExcludeTime);
    EXPECT_EQ(window.left, 1);
    EXPECT_EQ(window.top, 2);
    EXPECT_EQ(extra.FuncAddText, "");
}

}  // namespace
