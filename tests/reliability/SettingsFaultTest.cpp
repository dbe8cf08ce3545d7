// Sifteron.ini and the client's jde.ini (any profile file the program
// writes) when they cannot be written: the write says "Unable to write to"
// and the path, and the file keeps its earlier content byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "tests/TestSupport.h"
#include "tests/reliability/FaultSupport.h"

namespace {

const std::string kEarlier = "; kept as it is\r\n[DEBUG]\r\nOutput=NONE\r\n[OPTIMIZE]\r\nExcludeTime=1\r\n";


// What the program writes: all of Sifteron.ini at a save, or the one key of
// jde.ini that switches the client's trace on.
struct Writer {
    const char* what;
    std::function<void(IniFile&)> write;
};

const Writer kWriters[] = {
    {"saving Sifteron.ini",
     [](IniFile& file) {
         SaveSettings(DefaultWindowSettings(), file);
     }},
    {"switching jde.ini", [](IniFile& file) { file.WriteString("DEBUG", "Output", "FILE"); }},
};

void ExpectRefused(const Writer& writer, const std::string& path) {
    IniFile file(path);
    try {
        writer.write(file);
        ADD_FAILURE() << "the write went through";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}

size_t EntriesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(ProfileFileFault, ReadOnlyFileKeepsItsBytes) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        TempDir dir;
        const std::string path = dir.Path("settings.ini");
        WriteFileBytes(path, kEarlier);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        ExpectRefused(writer, path);
        EXPECT_EQ(IniFile(path).ReadString("DEBUG", "Output", "missing"), "NONE") << "it still reads";
        std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        EXPECT_EQ(ReadFileBytes(path), kEarlier);
        EXPECT_EQ(EntriesIn(dir.Path("")), 1u) << "a stray file was left beside it";
    }
}

// A folder in the file's place, or a file in its folder's place, fails for
// every user, the administrator included.
TEST(ProfileFileFault, PathBlockedByAFolderOrAFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        TempDir dir;
        const std::string folder = dir.Path("Sifteron.ini");
        std::filesystem::create_directory(folder);
        ExpectRefused(writer, folder);
        EXPECT_TRUE(std::filesystem::is_empty(folder));

        const std::string blocker = dir.Path("settings");
        WriteFileBytes(blocker, kEarlier);
        ExpectRefused(writer, blocker + "/Sifteron.ini");
        EXPECT_EQ(ReadFileBytes(blocker), kEarlier);
        EXPECT_EQ(EntriesIn(dir.Path("")), 2u);
    }
}

}  // namespace
