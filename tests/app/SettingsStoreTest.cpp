/*
 * Tests how settings are written to INI files and read back. SaveSettings writes every section and
 * key, with CRLF line ends, into a new or existing file. WriteSettings sends the same keys one at
 * a time through a KeyWriter and stops with IniWriteError at the first write that fails.
 * LoadSettingsFrom reads one file and uses the caller's window position as the fallback for X and
 * Y. LoadSettings picks between a user file and an installed file. The two Fields overloads
 * flatten a Settings and its Extra part into tuples, so one EXPECT_EQ compares every field and
 * prints them all on a mismatch.
 */
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "tests/TestSupport.h"

namespace {

// Covers the GENERAL and OPTIMIZE fields plus HotSpotsReport, which sits on Settings itself. The
// Extra part goes through the other overload, so a test must compare both to cover everything.
auto Fields(const Settings& s) {
    const OptimizeChecks& c = s.Optimize;
    return std::tuple(s.SourcePath, s.DestinationPath, c.ExcludeNonsence, c.ExcludeDumping, c.ExcludeTime,
                      c.ExcludeModule, c.BuildRefFile, c.FunctionHierarchy, c.SQLList, s.X, s.Y, s.HotSpotsReport);
}

// ShowEnvironment is compared here, with the extra fields, although the file keeps it under
// TRAYBAR.
auto Fields(const ExtraSettings& e) {
    return std::tuple(e.FuncAddText, e.SQLsAddText, e.ExportAllFuncCalls, e.ExportFuncSummary, e.ExportCallFrom,
                      e.ExportCalledFuncs, e.SuppressFastFunctions, e.SQL_IgnoreSystemTables, e.SQL_SuppressFast,
                      e.SQL_DetailStatements, e.SQL_ShowCallFuncsList, e.SQL_ShowNumOfRecs, e.ShowEnvironment);
}

// Where the window stands when it loads: X and Y default to it.
constexpr int kLeftAtLoad = 300;
constexpr int kTopAtLoad = 400;

// The settings after loading a file without any key: the tables' defaults,
// and the position the window had.
Settings DefaultsAtLoad() {
    // A default-constructed Settings holds the position that kFirstSave shows as saved (206 and
    // 112). Overwriting it with 300 and 400 lets a test tell a loader that keeps the caller's
    // position from one that keeps the struct's own.
    Settings s;
    s.X = kLeftAtLoad;
    s.Y = kTopAtLoad;
    return s;
}

const char kFirstSave[] =
    "[GENERAL]\r\n"
    "SourcePath=C:\\\r\n"
    "DestinationPath=C:\\\r\n"
    "X=206\r\n"
    "Y=112\r\n"
    "[OPTIMIZE]\r\n"
    "ExcludeNonsence=1\r\n"
    "ExcludeDumping=0\r\n"
    "ExcludeTime=0\r\n"
    "ExcludeModule=1\r\n"
    "BuildRefFile=0\r\n"
    "FunctionHierarchy=1\r\n"
    "SQLList=1\r\n"
    "[EXTRA]\r\n"
    "FuncAddText=_funcs\r\n"
    "SQLsAddText=_SQLs\r\n"
    "ExportAllFuncCalls=0\r\n"
    "ExportFuncSummary=1\r\n"
    "ExportCallFrom=1\r\n"
    "ExportCalledFuncs=1\r\n"
    "SuppressFastFunctions=0\r\n"
    "SQL_IgnoreSystemTables=1\r\n"
    "SQL_SuppressFast=0\r\n"
    "SQL_DetailStatements=0\r\n"
    "SQL_ShowCallFuncsList=1\r\n"
    "SQL_ShowNumOfRecs=1\r\n"
    "[TRAYBAR]\r\n"
    "ShowEnvironment=1\r\n";

TEST(SaveSettings, FirstSaveWritesAll24KeysInOrder) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    // The file does not exist yet, so every byte read back comes from this save.
    SaveSettings(Settings{}, file);
    EXPECT_EQ(ReadFileBytes(file.Path()), kFirstSave);
}

TEST(SaveSettings, HotSpotsReportIsWrittenOnceTurnedOn) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    const std::string first = kFirstSave;
    // HotSpotsReport follows the last EXTRA key, so the expected text is kFirstSave split just
    // before "[TRAYBAR]" with the one line put in between.
    const size_t endOfExtra = first.find("[TRAYBAR]");
    Settings settings;
    settings.HotSpotsReport = true;
    SaveSettings(settings, file);
    EXPECT_EQ(ReadFileBytes(file.Path()), first.substr(0, endOfExtra) + "HotSpotsReport=1\r\n" + first.substr(endOfExtra));
    // Turned off again, the key stays and says so.
    settings.HotSpotsReport = false;
    SaveSettings(settings, file);
    EXPECT_EQ(ReadFileBytes(file.Path()), first.substr(0, endOfExtra) + "HotSpotsReport=0\r\n" + first.substr(endOfExtra));
    // Reloading shows that the written 0 reads as off, and that the key's mere presence does not
    // turn the report on.
    EXPECT_FALSE(LoadSettingsFrom(file).HotSpotsReport);
}

TEST(SaveSettings, KeepsTheOtherLinesOfAnExistingFile) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    // The input has a comment line, a blank line closing GENERAL and an unknown section, and all
    // of them must survive the save.
    WriteFileBytes(file.Path(), "; kept\r\n[GENERAL]\r\nSourcePath=D:\\old\\\r\n\r\n[OTHER]\r\nz=1\r\n");
    Settings settings;
    settings.SourcePath = "D:\\traces\\";
    SaveSettings(settings, file);
    const std::string text = ReadFileBytes(file.Path());
    // The old SourcePath is replaced where it stood, and the missing GENERAL keys follow it before
    // the blank line. The sections the file lacked start only after [OTHER], at the end of the
    // file.
    EXPECT_EQ(text.substr(0, text.find("[OPTIMIZE]")),
              "; kept\r\n[GENERAL]\r\nSourcePath=D:\\traces\\\r\nDestinationPath=C:\\\r\nX=206\r\nY=112\r\n\r\n"
              "[OTHER]\r\nz=1\r\n");
    // From [OPTIMIZE] on, the text must equal the default save, so sections that are new to an
    // existing file come out exactly as in a fresh one.
    EXPECT_EQ(text.substr(text.find("[OPTIMIZE]")), std::string(kFirstSave).substr(std::string(kFirstSave).find("[OPTIMIZE]")));
}

TEST(SaveSettings, StopsAtTheKeyThatCannotBeWritten) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    // The file turns read-only once the OPTIMIZE keys are written, just before X.
    const KeyWriter write = [&file](std::string_view section, std::string_view key, const std::string& value) {
        // Removing every permission and then adding owner_read leaves the file readable only. The
        // WriteString call below therefore fails for this key.
        if (key == kKeyLeft) {
            std::filesystem::permissions(file.Path(), std::filesystem::perms::all,
                                         std::filesystem::perm_options::remove);
            std::filesystem::permissions(file.Path(), std::filesystem::perms::owner_read,
                                         std::filesystem::perm_options::add);
        }
        file.WriteString(section, key, value);
    };
    try {
        // WriteSettings writes the GENERAL paths, then the OPTIMIZE keys, and only then the
        // position. The file still shows X and Y inside GENERAL after a full save, so its layout
        // follows the sections, not the order of the writes.
        WriteSettings(Settings{}, write);
        // Reached only if no IniWriteError was thrown.
        ADD_FAILURE() << "the save succeeded";
    } catch (const IniWriteError& error) {
        EXPECT_STREQ(error.what(), ("Unable to write to " + file.Path()).c_str());
    }
    // The keys written before the failure stay in the file, and nothing after it is written. The
    // save is neither rolled back nor continued past the failing key.
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[GENERAL]\r\nSourcePath=C:\\\r\nDestinationPath=C:\\\r\n"
              "[OPTIMIZE]\r\nExcludeNonsence=1\r\nExcludeDumping=0\r\nExcludeTime=0\r\nExcludeModule=1\r\n"
              "BuildRefFile=0\r\nFunctionHierarchy=1\r\nSQLList=1\r\n");
    // Gives the owner write permission back, so the file can be changed or removed after the test.
    std::filesystem::permissions(file.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// Each case writes a file holding one key, loads it, and expects the defaults at load with exactly
// the case's change. "-5" stays negative and "0x20" reads as 32. A nonzero number such as "7" or
// "0x1" is on, while "yes" leaves the default. An empty string is kept rather than replaced by the
// default. HotSpotsReport counts only under EXTRA, and ShowEnvironment only under TRAYBAR.
TEST(LoadSettings, EachKeyReachesItsOwnValue) {
    using Change = std::function<void(Settings&)>;
    const struct {
        const char* section;
        const char* key;
        const char* value;
        Change change;
    } cases[] = {
        {"GENERAL", "SourcePath", "D:\\in\\", [](Settings& s) { s.SourcePath = "D:\\in\\"; }},
        {"GENERAL", "DestinationPath", "E:\\out\\", [](Settings& s) { s.DestinationPath = "E:\\out\\"; }},
        {"GENERAL", "X", "-5", [](Settings& s) { s.X = -5; }},
        {"GENERAL", "Y", "0x20", [](Settings& s) { s.Y = 32; }},
        {"OPTIMIZE", "ExcludeNonsence", "0", [](Settings& s) { s.Optimize.ExcludeNonsence = false; }},
        {"OPTIMIZE", "ExcludeDumping", "1", [](Settings& s) { s.Optimize.ExcludeDumping = true; }},
        {"OPTIMIZE", "ExcludeTime", "yes", [](Settings&) {}},
        {"OPTIMIZE", "ExcludeTime", "0x1", [](Settings& s) { s.Optimize.ExcludeTime = true; }},
        {"OPTIMIZE", "ExcludeTime", "7", [](Settings& s) { s.Optimize.ExcludeTime = true; }},
        {"OPTIMIZE", "ExcludeModule", "0", [](Settings& s) { s.Optimize.ExcludeModule = false; }},
        {"OPTIMIZE", "BuildRefFile", "1", [](Settings& s) { s.Optimize.BuildRefFile = true; }},
        {"OPTIMIZE", "FunctionHierarchy", "0", [](Settings& s) { s.Optimize.FunctionHierarchy = false; }},
        {"OPTIMIZE", "SQLList", "0", [](Settings& s) { s.Optimize.SQLList = false; }},
        {"EXTRA", "FuncAddText", "_bsfn", [](Settings& s) { s.Extra.FuncAddText = "_bsfn"; }},
        {"EXTRA", "SQLsAddText", "", [](Settings& s) { s.Extra.SQLsAddText = ""; }},
        {"EXTRA", "ExportAllFuncCalls", "1", [](Settings& s) { s.Extra.ExportAllFuncCalls = true; }},
        {"EXTRA", "ExportFuncSummary", "0", [](Settings& s) { s.Extra.ExportFuncSummary = false; }},
        {"EXTRA", "ExportCallFrom", "0", [](Settings& s) { s.Extra.ExportCallFrom = false; }},
        {"EXTRA", "ExportCalledFuncs", "0", [](Settings& s) { s.Extra.ExportCalledFuncs = false; }},
        {"EXTRA", "SuppressFastFunctions", "1", [](Settings& s) { s.Extra.SuppressFastFunctions = true; }},
        {"EXTRA", "SQL_IgnoreSystemTables", "0", [](Settings& s) { s.Extra.SQL_IgnoreSystemTables = false; }},
        {"EXTRA", "SQL_SuppressFast", "1", [](Settings& s) { s.Extra.SQL_SuppressFast = true; }},
        {"EXTRA", "SQL_DetailStatements", "1", [](Settings& s) { s.Extra.SQL_DetailStatements = true; }},
        {"EXTRA", "SQL_ShowCallFuncsList", "0", [](Settings& s) { s.Extra.SQL_ShowCallFuncsList = false; }},
        {"EXTRA", "SQL_ShowNumOfRecs", "0", [](Settings& s) { s.Extra.SQL_ShowNumOfRecs = false; }},
        {"TRAYBAR", "ShowEnvironment", "0", [](Settings& s) { s.Extra.ShowEnvironment = false; }},
        {"EXTRA", "HotSpotsReport", "1", [](Settings& s) { s.HotSpotsReport = true; }},
        {"OPTIMIZE", "HotSpotsReport", "1", [](Settings&) {}},
        // A key in the wrong section is no key at all.
        {"EXTRA", "ShowEnvironment", "0", [](Settings&) {}},
        {"GENERAL", "ExcludeModule", "0", [](Settings&) {}},
    };
    TempDir dir;
    const IniFile file(dir.Path("Sifteron.ini"));
    for (const auto& c : cases) {
        // The file is overwritten whole each time, so no key from an earlier case is left in it.
        WriteFileBytes(file.Path(), std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n");
        // No case sets both X and Y, so the position passed here is what DefaultsAtLoad carries
        // for the key a case leaves out.
        const Settings loaded = LoadSettingsFrom(file, kLeftAtLoad, kTopAtLoad);
        Settings expected = DefaultsAtLoad();
        c.change(expected);
        // The streamed text names the failing case, since the tuples alone do not say which key
        // was written.
        EXPECT_EQ(Fields(loaded), Fields(expected)) << c.section << " " << c.key << "=" << c.value;
        EXPECT_EQ(Fields(loaded.Extra), Fields(expected.Extra)) << c.section << " " << c.key << "=" << c.value;
    }
}

TEST(LoadSettings, SavedValuesComeBack) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    // The values are chosen to differ from the defaults and to test the format: a path with a
    // space, a negative X, a Y of zero, an empty SQLsAddText and HotSpotsReport on.
    Settings saved;
    saved.SourcePath = "D:\\traces\\";
    saved.DestinationPath = "E:\\out put\\";
    saved.Optimize = {false, true, true, false, true, false, false};
    saved.X = -1200;
    saved.Y = 0;
    saved.Extra.FuncAddText = "_f";
    saved.Extra.SQLsAddText = "";
    saved.Extra.ExportAllFuncCalls = saved.Extra.SQL_SuppressFast = true;
    saved.Extra.ExportCallFrom = saved.Extra.SQL_ShowNumOfRecs = saved.Extra.ShowEnvironment = false;
    saved.HotSpotsReport = true;
    SaveSettings(saved, file);

    // installed.ini is never created. The save writes ExcludeNonsence as 0, which is enough for
    // the user file to count, as the next test shows.
    const Settings loaded = LoadSettings(file, IniFile(dir.Path("installed.ini")), kLeftAtLoad, kTopAtLoad);
    EXPECT_EQ(Fields(loaded), Fields(saved));
    EXPECT_EQ(Fields(loaded.Extra), Fields(saved.Extra));
}

// The user file's OPTIMIZE ExcludeNonsence alone decides which file is read. The value 0 or 1
// keeps the user file, while 99, yes or no key at all sets it aside whole, and the installed file
// is read instead. This check is stricter than loading a single key, where 7 reads as on.
// SettingsOrigin reports the path used and whether the user file was ignored.
TEST(LoadSettings, UserFileWithoutExcludeNonsenceGivesWayToTheInstalledOne) {
    const std::string installedText =
        "[GENERAL]\r\nSourcePath=I:\\\r\n[OPTIMIZE]\r\nExcludeNonsence=0\r\n"
        "[EXTRA]\r\nFuncAddText=_installed\r\n[TRAYBAR]\r\nShowEnvironment=0\r\n";
    const struct {
        const char* mark;  // nullptr: no ExcludeNonsence key
        bool userFileCounts;
    } cases[] = {{"0", true}, {"1", true}, {"99", false}, {"yes", false}, {nullptr, false}};
    TempDir dir;
    const IniFile user(dir.Path("user.ini"));
    const IniFile installed(dir.Path("installed.ini"));
    WriteFileBytes(installed.Path(), installedText);
    for (const auto& c : cases) {
        std::string userText = "[GENERAL]\r\nSourcePath=U:\\\r\n[OPTIMIZE]\r\n";
        if (c.mark) userText += std::string("ExcludeNonsence=") + c.mark + "\r\n";
        userText += "[EXTRA]\r\nFuncAddText=_user\r\n";
        WriteFileBytes(user.Path(), userText);
        SettingsOrigin origin;
        const Settings settings = LoadSettings(user, installed, kLeftAtLoad, kTopAtLoad, &origin);
        const char* mark = c.mark ? c.mark : "(none)";
        EXPECT_EQ(settings.SourcePath, c.userFileCounts ? "U:\\" : "I:\\") << mark;
        EXPECT_EQ(settings.Extra.FuncAddText, c.userFileCounts ? "_user" : "_installed") << mark;
        // The user file has no TRAYBAR, so when it counts, ShowEnvironment stays at its default of
        // on, and only the installed file's 0 turns it off. The installed file fills no gaps in a
        // user file that counts.
        EXPECT_EQ(settings.Extra.ShowEnvironment, c.userFileCounts) << mark;
        // When the user file counts, mark "1" gives on and "0" gives off. When the installed file
        // wins, its own 0 applies.
        EXPECT_EQ(settings.Optimize.ExcludeNonsence, c.userFileCounts && std::string(mark) != "0") << mark;
        EXPECT_EQ(origin.path, c.userFileCounts ? user.Path() : installed.Path()) << mark;
        EXPECT_EQ(origin.userFileIgnored, !c.userFileCounts) << mark;
    }
}

// The user file lacks ExcludeNonsence and the installed file does not exist, so neither counts.
// The user file's SourcePath and X=1 are dropped, and every field, the position included, falls
// back to the defaults at load.
TEST(LoadSettings, NoFileAnywhereGivesEveryDefault) {
    TempDir dir;
    WriteFileBytes(dir.Path("user.ini"), "[GENERAL]\r\nSourcePath=U:\\\r\nX=1\r\n");
    const Settings settings =
        LoadSettings(IniFile(dir.Path("user.ini")), IniFile(dir.Path("missing.ini")), kLeftAtLoad, kTopAtLoad);
    EXPECT_EQ(Fields(settings), Fields(DefaultsAtLoad()));
    EXPECT_EQ(Fields(settings.Extra), Fields(ExtraSettings{}));
}

}  // namespace
