/*
 * Tests the native profile-file code in three layers: the text functions FindIniValue and
 * WithIniValue against the shared case tables, then typed reads and writes through a real file in
 * a temporary folder, then writes that must fail. Each test makes its own TempDir, so no test sees
 * another's files. The failure tests list the folder before the write and again after it, so a
 * leftover temporary file shows up as a difference. They also require an exact error text that
 * names the file's path.
 */
#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "tests/TestSupport.h"
#include "tests/app/IniCases.h"

namespace {

// Collects bare file names with no folder part, so a listing can be compared with a plain list
// such as {"values.ini"}.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Works on text only, with no file involved; the case's name is streamed into the message so a
// failing row names itself.
TEST(IniRead, FollowsThePlatformsReadingRules) {
    for (const ini_cases::ReadCase& c : ini_cases::ReadCases()) {
        EXPECT_EQ(FindIniValue(c.text, c.section, c.key), c.expected) << c.name;
    }
}

// The result must match the expected bytes exactly, so line ends, spelling and blanks are all part
// of what is checked.
TEST(IniWrite, ChangesOnlyTheKeysLine) {
    for (const ini_cases::WriteCase& c : ini_cases::WriteCases()) {
        EXPECT_EQ(WithIniValue(c.before, c.section, c.key, c.value), c.after) << c.name;
    }
}

// Accepted forms are decimal, 0x or 0X hex and $ hex. Quotes and outer blanks are dropped first,
// so "quoted" gives 42 and "inner" gives 7. 0xFFFFFFFF takes all 32 bits and reads as -1.
// -2147483648 is accepted, but 2147483648 is one past INT_MAX and gives the default. Trailing
// letters, a bare prefix, a fraction, or an empty or missing value also give the default.
TEST(IniFile, IntegersAreDecimalOrHexadecimalElseTheDefault) {
    TempDir dir;
    const std::string path = dir.Path("numbers.ini");
    WriteFileBytes(path,
                   "[N]\r\ndecimal=12\r\nnegative=-7\r\nlowest=-2147483648\r\nhex=0x1F\r\nHEX=0X1f\r\n"
                   "dollar=$ff\r\nallbits=0xFFFFFFFF\r\nquoted=\"42\"\r\nyes=yes\r\nfraction=1.5\r\n"
                   "trailing=12abc\r\nbareprefix=0x\r\nbaredollar=$\r\ntoolarge=2147483648\r\nempty=\r\n"
                   "inner= 7 \r\n");
    const IniFile file(path);
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"decimal", 12},     {"negative", -7},   {"lowest", INT_MIN}, {"hex", 31},
        {"HEX", 31},         {"dollar", 255},    {"allbits", -1},     {"quoted", 42},
        {"yes", 99},         {"fraction", 99},   {"trailing", 99},    {"bareprefix", 99},
        {"baredollar", 99},  {"toolarge", 99},   {"empty", 99},       {"missing", 99},
        {"inner", 7},
    };
    // The default 99 is the value of none of the keys, so getting it back can only mean the text
    // was refused.
    for (const auto& c : cases) EXPECT_EQ(file.ReadInteger("N", c.key, 99), c.expected) << c.key;
}

// Text that is not a number falls back to the given default, so "yes" and "no" follow the default
// rather than their wording.
TEST(IniFile, BooleansAreIntegersAndAnyNonZeroIsTrue) {
    TempDir dir;
    const std::string path = dir.Path("flags.ini");
    WriteFileBytes(path, "[B]\r\nzero=0\r\none=1\r\nseven=7\r\nhex=0x1\r\nyes=yes\r\nno=no\r\n");
    const IniFile file(path);
    const struct {
        const char* key;
        bool whenDefaultFalse, whenDefaultTrue;
    } cases[] = {
        {"zero", false, false}, {"one", true, true}, {"seven", true, true}, {"hex", true, true},
        {"yes", false, true},   {"no", false, true}, {"missing", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file.ReadBool("B", c.key, false), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(file.ReadBool("B", c.key, true), c.whenDefaultTrue) << c.key;
    }
}

TEST(IniFile, WritesAreReadBackThroughTheFile) {
    TempDir dir;
    IniFile file(dir.Path("values.ini"));
    // The file does not exist yet; the first write below creates it.
    EXPECT_EQ(file.ReadString("S", "text", "default"), "default");  // no file yet
    file.WriteString("S", "text", "C:\\Program Files\\");
    file.WriteInteger("S", "left", -20);
    file.WriteBool("S", "flag", true);
    file.WriteBool("S", "other", false);
    file.WriteString("S", "long", std::string(1500, 'z'));
    // Names match without regard to case, so this replaces the existing "text" line and keeps its
    // lower-case spelling.
    file.WriteString("s", "TEXT", "again");
    EXPECT_EQ(ReadFileBytes(file.Path()), "[S]\r\ntext=again\r\nleft=-20\r\nflag=1\r\nother=0\r\nlong=" +
                                              std::string(1500, 'z') + "\r\n");
    EXPECT_EQ(file.ReadString("S", "text", ""), "again");
    EXPECT_EQ(file.ReadInteger("S", "left", 0), -20);
    EXPECT_TRUE(file.ReadBool("S", "flag", false));
    EXPECT_FALSE(file.ReadBool("S", "other", true));
    // The 1500-character value is stored whole, as the byte check above shows, but reads come back
    // cut to 1023 characters.
    EXPECT_EQ(file.ReadString("S", "long", ""), std::string(1023, 'z'));
    // The caller's default is cut to the same 1023 characters, here from 1100.
    EXPECT_EQ(file.ReadString("S", "missing", std::string(1100, 'd')), std::string(1023, 'd'));
    // Only the settings file may remain in the folder after all the writes.
    EXPECT_EQ(FolderEntries(dir.Path("")), std::vector<std::string>{"values.ini"});
}

// A failed write must leave the earlier file exactly as it was, say which
// file it is, and leave no stray file behind.
void ExpectWriteRefused(IniFile& file, const std::string& folder, const std::string& keptPath,
                        const std::string& keptBytes) {
    // The listing is taken before the write, so the check after it catches any file the failed
    // write left behind.
    const std::vector<std::string> entries = FolderEntries(folder);
    try {
        file.WriteString("OPTIMIZE", "ExcludeTime", "1");
        ADD_FAILURE() << "the write of " << file.Path() << " succeeded";
    } catch (const IniWriteError& error) {
        // The message must be exactly "Unable to write to " followed by the path the IniFile was
        // built with.
        EXPECT_STREQ(error.what(), ("Unable to write to " + file.Path()).c_str());
    }
    EXPECT_EQ(ReadFileBytes(keptPath), keptBytes);
    EXPECT_EQ(FolderEntries(folder), entries);
}

const char kEarlier[] = "; mine\r\n[OPTIMIZE]\r\nExcludeTime=0\r\n";

// Write permission is removed for owner, group and others, so the rewrite cannot succeed. Owner
// write is put back at the end so the file is left writable.
TEST(IniFileFailure, ReadOnlyFileKeepsItsContent) {
    TempDir dir;
    const std::string path = dir.Path("Sifteron.ini");
    WriteFileBytes(path, kEarlier);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    IniFile file(path);
    ExpectWriteRefused(file, dir.Path(""), path, kEarlier);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// The path asks for a file below a regular file, so the folder cannot exist and nothing can be
// created in it. The blocking file's bytes must stay as they were.
TEST(IniFileFailure, FolderThatIsAFileTakesNoSettings) {
    // Fails for every user, root included: nothing can be created below a file.
    TempDir dir;
    const std::string blocker = dir.Path("not-a-folder");
    WriteFileBytes(blocker, kEarlier);
    IniFile file((std::filesystem::path(blocker) / "Sifteron.ini").string());
    ExpectWriteRefused(file, dir.Path(""), blocker, kEarlier);
}

// A directory stands where the file should be. The write must not remove it or touch the file
// inside it.
TEST(IniFileFailure, FolderInPlaceOfTheFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.Path("Sifteron.ini");
    std::filesystem::create_directory(path);
    WriteFileBytes((std::filesystem::path(path) / "inside").string(), kEarlier);
    IniFile file(path);
    ExpectWriteRefused(file, dir.Path(""), (std::filesystem::path(path) / "inside").string(), kEarlier);
}

}  // namespace
