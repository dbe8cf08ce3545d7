// Our profile-file reader and writer against the platform's own calls: each
// reads the other's files the same way.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "tests/TestSupport.h"
#include "tests/app/IniCases.h"

namespace {

// Passed as the default to both readers. An absent key then reads as this same text in both, and
// value_or(kMissing) turns an expected nullopt into it.
constexpr char kMissing[] = "<missing>";

std::string PlatformRead(const std::string& path, const char* section, const char* key) {
    // One byte over the longest value, for the terminator, so the platform cuts values at the same
    // length as our reader.
    char buffer[IniFile::kMaxValueLength + 1];
    GetPrivateProfileStringA(section, key, kMissing, buffer, sizeof buffer, path.c_str());
    return buffer;
}

std::string OurRead(const std::string& path, const char* section, const char* key) {
    // A new IniFile is made for each read, so every answer comes from the file's current bytes.
    return IniFile(path).ReadString(section, key, kMissing);
}

// Every file gets a name of its own: the platform keeps recently read files
// in memory by name.
class IniPlatform : public ::testing::Test {
protected:
    // The counter is incremented before use, so the names run case1.ini, case2.ini, and so on.
    std::string NextPath() { return dir_.Path("case" + std::to_string(++count_) + ".ini"); }

private:
    TempDir dir_;
    int count_ = 0;
};

// Checks the shared table itself against Windows: every expected answer must be what the platform
// returns.
TEST_F(IniPlatform, ReadsTheReadCasesAsExpected) {
    for (const ini_cases::ReadCase& c : ini_cases::ReadCases()) {
        const std::string path = NextPath();
        WriteFileBytes(path, c.text);
        EXPECT_EQ(PlatformRead(path, c.section, c.key), c.expected.value_or(kMissing)) << c.name;
    }
}

// After our write, every probe must read the same through the platform and through our reader.
TEST_F(IniPlatform, ReadsOurWritesAsWeDo) {
    for (const ini_cases::WriteCase& c : ini_cases::WriteCases()) {
        const std::string path = NextPath();
        WriteFileBytes(path, c.before);
        IniFile(path).WriteString(c.section, c.key, c.value);
        for (const ini_cases::Probe& p : ini_cases::WriteProbes())
            EXPECT_EQ(PlatformRead(path, p.section, p.key), OurRead(path, p.section, p.key))
                << c.name << ": " << p.section << " " << p.key;
    }
}

TEST_F(IniPlatform, WeReadThePlatformsWritesAsItDoes) {
    for (const ini_cases::WriteCase& c : ini_cases::WriteCases()) {
        // The platform would write a value's line breaks into the file.
        if (std::string_view(c.value).find_first_of("\r\n") != std::string_view::npos) continue;
        const std::string path = NextPath();
        WriteFileBytes(path, c.before);
        // The platform writes at this path, so our reader is tested on files the platform
        // produced.
        ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str())) << c.name;
        for (const ini_cases::Probe& p : ini_cases::WriteProbes())
            EXPECT_EQ(OurRead(path, p.section, p.key), PlatformRead(path, p.section, p.key))
                << c.name << ": " << p.section << " " << p.key;
    }
}

TEST_F(IniPlatform, FirstSaveIsTheFileThePlatformWouldWrite) {
    const std::string ours = NextPath();
    IniFile file(ours);
    Settings settings;
    settings.DestinationPath = "D:\\out\\";
    settings.X = -8;
    settings.Extra.SQLsAddText = "";
    SaveSettings(settings, file);
    const ExtraSettings& extra = settings.Extra;

    const std::string theirs = NextPath();
    // An ASSERT inside the lambda leaves only the lambda, so a failed write is reported but the
    // calls after it still run.
    const auto write = [&theirs](std::string_view section, std::string_view key, const std::string& value) {
        ASSERT_TRUE(WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(), value.c_str(),
                                               theirs.c_str()));
    };
    write(kSectionGeneral, kKeySourcePath, settings.SourcePath);
    write(kSectionGeneral, kKeyDestinationPath, settings.DestinationPath);
    // Each flag is written as "1" or "0", read through the member pointer of its key.
    for (const OptimizeKey& k : OptimizeKeys()) write(kSectionOptimize, k.key, settings.Optimize.*k.field ? "1" : "0");
    write(kSectionGeneral, kKeyLeft, std::to_string(settings.X));
    write(kSectionGeneral, kKeyTop, std::to_string(settings.Y));
    // A key with a text member writes that text; any other key writes its flag as "1" or "0".
    for (const ExtraKey& k : ExtraKeys()) write(k.section, k.key, k.text ? extra.*k.text : extra.*k.flag ? "1" : "0");

    // The bytes must be identical, so key order, spelling and line ends must all match what the
    // platform writes.
    EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(theirs));
}

}  // namespace
