// Write failures that only a POSIX system can stage: a folder without write
// permission, and a disk that fills up in the middle of the write.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "app/FileSystem.h"
#include "app/IniFile.h"
#include "tests/FileSizeLimit_posix.h"
#include "tests/TestSupport.h"

namespace {

const std::string kEarlier = "; mine\r\n[OPTIMIZE]\r\nExcludeTime=0\r\n";

void ExpectRefusedAndKept(IniFile& file, const std::string& folder) {
    EXPECT_THROW(file.WriteString("OPTIMIZE", "ExcludeTime", std::string(4000, '1')), IniWriteError);
    EXPECT_EQ(ReadFileBytes(file.Path()), kEarlier);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u) << "a stray file was left in " << folder;
}

// A folder that takes no new file, as the Windows folder often is for the
// user: a file that may be written is rewritten in place; a read-only one
// keeps its bytes.
TEST(IniFileFailure, ReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const std::string folder = dir.Path("settings");
    std::filesystem::create_directory(folder);
    IniFile file(folder + "/jde.ini");
    WriteFileBytes(file.Path(), kEarlier);
    chmod(folder.c_str(), 0555);
    file.WriteString("OPTIMIZE", "ExcludeTime", "1");
    EXPECT_EQ(ReadFileBytes(file.Path()), "; mine\r\n[OPTIMIZE]\r\nExcludeTime=1\r\n");
    WriteFileBytes(file.Path(), kEarlier);
    chmod(file.Path().c_str(), 0444);
    ExpectRefusedAndKept(file, folder);
    chmod(folder.c_str(), 0755);
}

// A rewrite in place that cannot be completed (the disk fills) puts the
// earlier bytes back.
TEST(IniFileFailure, RewriteInPlaceGivesBackTheEarlierBytes) {
    TempDir dir;
    const std::string path = dir.Path("jde.ini");
    WriteFileBytes(path, kEarlier);
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(RewriteInPlace(path, std::string(4000, 'x'), kEarlier));
    }
    EXPECT_EQ(ReadFileBytes(path), kEarlier);
    EXPECT_TRUE(RewriteInPlace(path, "[DEBUG]\r\n", kEarlier));
    EXPECT_EQ(ReadFileBytes(path), "[DEBUG]\r\n");
}


TEST(IniFileFailure, FullDiskKeepsTheFile) {
    TempDir dir;
    const std::string folder = dir.Path("settings");
    std::filesystem::create_directory(folder);
    IniFile file(folder + "/Sifteron.ini");
    WriteFileBytes(file.Path(), kEarlier);
    {
        FileSizeLimit limit(1024);
        ExpectRefusedAndKept(file, folder);
    }
    file.WriteString("OPTIMIZE", "ExcludeTime", "1");
    EXPECT_EQ(ReadFileBytes(file.Path()), "; mine\r\n[OPTIMIZE]\r\nExcludeTime=1\r\n");
}

TEST(IniFileReplacement, KeepsPermissionsAndLinks) {
    TempDir dir;
    const std::string target = dir.Path("jde.ini");
    const std::string link = dir.Path("link.ini");
    WriteFileBytes(target, kEarlier);
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, link);
    IniFile file(link);
    file.WriteString("OPTIMIZE", "ExcludeTime", "1");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "; mine\r\n[OPTIMIZE]\r\nExcludeTime=1\r\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
