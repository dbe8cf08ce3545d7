// Finding the settings folder through the registry, under Wine or Windows.
// The tests change the user's registry and put every value back.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/FileSystem.h"
#include "app/SettingsStore.h"
#include "tests/TestSupport.h"

namespace {

constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kVolatileEnvironment[] = "Volatile Environment";

// The text values of a key under HKEY_CURRENT_USER, kept to be put back.
using SavedValues = std::vector<std::pair<std::string, std::string>>;

SavedValues SaveValues(const char* keyName) {
    SavedValues values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        BYTE data[2048];
        DWORD nameLength = sizeof name, dataLength = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
        if (type == REG_SZ) values.emplace_back(name, std::string(reinterpret_cast<char*>(data), dataLength).c_str());
    }
    RegCloseKey(key);
    return values;
}

void SetValue(const char* keyName, const std::string& name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

void DeleteValue(const char* keyName, const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Holds the two keys' values and puts them back at the end.
class SettingsFolderRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        shellFolders_ = SaveValues(kShellFolders);
        volatileEnvironment_ = SaveValues(kVolatileEnvironment);
    }
    void TearDown() override {
        for (const auto& [name, value] : shellFolders_) SetValue(kShellFolders, name, value);
        DeleteValue(kVolatileEnvironment, "APPDATA");
        for (const auto& [name, value] : volatileEnvironment_) SetValue(kVolatileEnvironment, name, value);
    }

    std::string Folder(const std::string& name) {
        const std::string path = dir_.Path(name);
        std::filesystem::create_directories(path);
        return path;
    }

    TempDir dir_;

private:
    SavedValues shellFolders_;
    SavedValues volatileEnvironment_;
};

// The older per-user location, from the logon name and the system drive.
std::string OlderApplicationData() {
    char user[100];
    DWORD userLength = sizeof user;
    EXPECT_TRUE(GetUserNameA(user, &userLength));
    char system[100];
    GetSystemDirectoryA(system, sizeof system);
    return std::string(system).substr(0, 3) + "Documents and Settings\\" + user + "\\Application Data\\";
}

// One test for the whole lookup order: the steps share the user's registry,
// so they must not run side by side in separate test processes.
TEST_F(SettingsFolderRegistry, LookupOrder) {
    const std::string appData = Folder("AppData");
    for (const std::string& named : {appData, appData + "\\"}) {
        SCOPED_TRACE("Shell Folders AppData " + named);
        SetValue(kShellFolders, "AppData", named);
        EXPECT_EQ(GetSettingsFolder(), appData + "\\Sifteron\\");
        EXPECT_TRUE(FolderExists(appData + "\\Sifteron"));
        EXPECT_EQ(SettingsFilePath(), appData + "\\Sifteron\\Sifteron.ini");
        EXPECT_EQ(IrrelevantFilePath(), appData + "\\Sifteron\\irrelevant.txt");
    }

    const std::string older = OlderApplicationData();
    ASSERT_FALSE(FolderExists(older)) << "the test would remove a real folder";
    // The highest folder of the older location that the test creates and removes.
    std::filesystem::path created = std::filesystem::path(older).parent_path();
    while (!std::filesystem::exists(created.parent_path())) created = created.parent_path();
    for (const std::string& named : {dir_.Path("missing"), std::string()}) {
        SCOPED_TRACE("Shell Folders AppData that does not lead anywhere: " + named);
        SetValue(kShellFolders, "AppData", named);
        EXPECT_EQ(GetSettingsFolder(), ExecutableFolder());
        std::filesystem::create_directories(older);
        EXPECT_EQ(GetSettingsFolder(), older + "Sifteron\\");
        std::filesystem::remove_all(created);
    }

    {
        SCOPED_TRACE("no Shell Folders key");
        const std::string roaming = Folder("Roaming");
        SetValue(kVolatileEnvironment, "APPDATA", roaming);
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kShellFolders), ERROR_SUCCESS);
        const std::string folder = GetSettingsFolder();
        SetValue(kShellFolders, "AppData", appData);  // the key is back before anything else looks for it
        EXPECT_EQ(folder, roaming + "\\Sifteron\\");
    }
}

TEST(SettingsFolder, FolderExistsFindsEntriesInFoldersOnly) {
    TempDir dir;
    WriteFileBytes(dir.Path("file"), "x");
    const std::string folder = dir.Path("");
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_TRUE(FolderExists(folder.substr(0, folder.size() - 1)));  // without the backslash
    EXPECT_FALSE(FolderExists(dir.Path("file")));
    EXPECT_FALSE(FolderExists(dir.Path("missing")));
    EXPECT_FALSE(FolderExists(""));
}

}  // namespace
