#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "tests/TestSupport.h"

namespace {

struct FakeWindow final : SettingsHolder {
    std::string inputFolder = "C:\\";
    std::string outputFolder = "C:\\";
    OptimizeChecks checks;
    int left = kDefaultLeft;
    int top = kDefaultTop;
    std::function<void()> whenLeftIsRead;

    std::string InputFolder() const override { return inputFolder; }
    void SetInputFolder(const std::string& folder) override { inputFolder = folder; }
    std::string OutputFolder() const override { return outputFolder; }
    void SetOutputFolder(const std::string& folder) override { outputFolder = folder; }
    OptimizeChecks Checks() const override { return checks; }
    void SetChecks(const OptimizeChecks& c) override { checks = c; }
    int Left() const override {
        if (whenLeftIsRead) whenLeftIsRead();
        return left;
    }
    int Top() const override { return top; }
    void SetPosition(int l, int t) override {
        left = l;
        top = t;
    }
};

auto Fields(const FakeWindow& w) {
    const OptimizeChecks& c = w.checks;
    return std::tuple(w.inputFolder, w.outputFolder, c.ExcludeNonsence, c.ExcludeDumping, c.ExcludeTime,
                      c.ExcludeModule, c.BuildRefFile, c.FunctionHierarchy, c.SQLList, w.left, w.top);
}

auto Fields(const ExtraSettings& e) {
    return std::tuple(e.FuncAddText, e.SQLsAddText, e.ExportAllFuncCalls, e.ExportFuncSummary, e.ExportCallFrom,
                      e.ExportCalledFuncs, e.SuppressFastFunctions, e.SQL_IgnoreSystemTables, e.SQL_SuppressFast,
                      e.SQL_DetailStatements, e.SQL_ShowCallFuncsList, e.SQL_ShowNumOfRecs, e.ShowEnvironment);
}

// A window whose controls hold the opposite of every default, so that a
// value the load leaves alone shows.
FakeWindow WindowBeforeLoad() {
    FakeWindow w;
    w.inputFolder = w.outputFolder = "Z:\\before\\";
    w.checks = {false, true, true, false, true, false, false};
    w.left = 300;
    w.top = 400;
    return w;
}

// The window after loading a file without any key: the tables' defaults,
// and the position it had.
FakeWindow WindowWithDefaults() {
    FakeWindow w;
    w.left = 300;
    w.top = 400;
    return w;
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
    SaveSettings(FakeWindow{}, ExtraSettings{}, file);
    EXPECT_EQ(ReadFileBytes(file.Path()), kFirstSave);
}

TEST(SaveSettings, KeepsTheOtherLinesOfAnExistingFile) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    WriteFileBytes(file.Path(), "; kept\r\n[GENERAL]\r\nSourcePath=D:\\old\\\r\n\r\n[OTHER]\r\nz=1\r\n");
    FakeWindow window;
    window.inputFolder = "D:\\traces\\";
    SaveSettings(window, ExtraSettings{}, file);
    const std::string text = ReadFileBytes(file.Path());
    EXPECT_EQ(text.substr(0, text.find("[OPTIMIZE]")),
              "; kept\r\n[GENERAL]\r\nSourcePath=D:\\traces\\\r\nDestinationPath=C:\\\r\nX=206\r\nY=112\r\n\r\n"
              "[OTHER]\r\nz=1\r\n");
    EXPECT_EQ(text.substr(text.find("[OPTIMIZE]")), std::string(kFirstSave).substr(std::string(kFirstSave).find("[OPTIMIZE]")));
}

TEST(SaveSettings, StopsAtTheKeyThatCannotBeWritten) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    FakeWindow window;
    // The file turns read-only once the OPTIMIZE keys are written, just before X.
    window.whenLeftIsRead = [&file] {
        std::filesystem::permissions(file.Path(), std::filesystem::perms::all, std::filesystem::perm_options::remove);
        std::filesystem::permissions(file.Path(), std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    };
    try {
        SaveSettings(window, ExtraSettings{}, file);
        ADD_FAILURE() << "the save succeeded";
    } catch (const IniWriteError& error) {
        EXPECT_STREQ(error.what(), ("Unable to write to " + file.Path()).c_str());
    }
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[GENERAL]\r\nSourcePath=C:\\\r\nDestinationPath=C:\\\r\n"
              "[OPTIMIZE]\r\nExcludeNonsence=1\r\nExcludeDumping=0\r\nExcludeTime=0\r\nExcludeModule=1\r\n"
              "BuildRefFile=0\r\nFunctionHierarchy=1\r\nSQLList=1\r\n");
    std::filesystem::permissions(file.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST(LoadSettings, EachKeyReachesItsOwnValue) {
    using Change = std::function<void(FakeWindow&, ExtraSettings&)>;
    const struct {
        const char* section;
        const char* key;
        const char* value;
        Change change;
    } cases[] = {
        {"GENERAL", "SourcePath", "D:\\in\\", [](FakeWindow& w, ExtraSettings&) { w.inputFolder = "D:\\in\\"; }},
        {"GENERAL", "DestinationPath", "E:\\out\\", [](FakeWindow& w, ExtraSettings&) { w.outputFolder = "E:\\out\\"; }},
        {"GENERAL", "X", "-5", [](FakeWindow& w, ExtraSettings&) { w.left = -5; }},
        {"GENERAL", "Y", "0x20", [](FakeWindow& w, ExtraSettings&) { w.top = 32; }},
        {"OPTIMIZE", "ExcludeNonsence", "0", [](FakeWindow& w, ExtraSettings&) { w.checks.ExcludeNonsence = false; }},
        {"OPTIMIZE", "ExcludeDumping", "1", [](FakeWindow& w, ExtraSettings&) { w.checks.ExcludeDumping = true; }},
        {"OPTIMIZE", "ExcludeTime", "yes", [](FakeWindow&, ExtraSettings&) {}},
        {"OPTIMIZE", "ExcludeTime", "0x1", [](FakeWindow& w, ExtraSettings&) { w.checks.ExcludeTime = true; }},
        {"OPTIMIZE", "ExcludeTime", "7", [](FakeWindow& w, ExtraSettings&) { w.checks.ExcludeTime = true; }},
        {"OPTIMIZE", "ExcludeModule", "0", [](FakeWindow& w, ExtraSettings&) { w.checks.ExcludeModule = false; }},
        {"OPTIMIZE", "BuildRefFile", "1", [](FakeWindow& w, ExtraSettings&) { w.checks.BuildRefFile = true; }},
        {"OPTIMIZE", "FunctionHierarchy", "0", [](FakeWindow& w, ExtraSettings&) { w.checks.FunctionHierarchy = false; }},
        {"OPTIMIZE", "SQLList", "0", [](FakeWindow& w, ExtraSettings&) { w.checks.SQLList = false; }},
        {"EXTRA", "FuncAddText", "_bsfn", [](FakeWindow&, ExtraSettings& e) { e.FuncAddText = "_bsfn"; }},
        {"EXTRA", "SQLsAddText", "", [](FakeWindow&, ExtraSettings& e) { e.SQLsAddText = ""; }},
        {"EXTRA", "ExportAllFuncCalls", "1", [](FakeWindow&, ExtraSettings& e) { e.ExportAllFuncCalls = true; }},
        {"EXTRA", "ExportFuncSummary", "0", [](FakeWindow&, ExtraSettings& e) { e.ExportFuncSummary = false; }},
        {"EXTRA", "ExportCallFrom", "0", [](FakeWindow&, ExtraSettings& e) { e.ExportCallFrom = false; }},
        {"EXTRA", "ExportCalledFuncs", "0", [](FakeWindow&, ExtraSettings& e) { e.ExportCalledFuncs = false; }},
        {"EXTRA", "SuppressFastFunctions", "1", [](FakeWindow&, ExtraSettings& e) { e.SuppressFastFunctions = true; }},
        {"EXTRA", "SQL_IgnoreSystemTables", "0", [](FakeWindow&, ExtraSettings& e) { e.SQL_IgnoreSystemTables = false; }},
        {"EXTRA", "SQL_SuppressFast", "1", [](FakeWindow&, ExtraSettings& e) { e.SQL_SuppressFast = true; }},
        {"EXTRA", "SQL_DetailStatements", "1", [](FakeWindow&, ExtraSettings& e) { e.SQL_DetailStatements = true; }},
        {"EXTRA", "SQL_ShowCallFuncsList", "0", [](FakeWindow&, ExtraSettings& e) { e.SQL_ShowCallFuncsList = false; }},
        {"EXTRA", "SQL_ShowNumOfRecs", "0", [](FakeWindow&, ExtraSettings& e) { e.SQL_ShowNumOfRecs = false; }},
        {"TRAYBAR", "ShowEnvironment", "0", [](FakeWindow&, ExtraSettings& e) { e.ShowEnvironment = false; }},
        // A key in the wrong section is no key at all.
        {"EXTRA", "ShowEnvironment", "0", [](FakeWindow&, ExtraSettings&) {}},
        {"GENERAL", "ExcludeModule", "0", [](FakeWindow&, ExtraSettings&) {}},
    };
    TempDir dir;
    const IniFile file(dir.Path("Sifteron.ini"));
    for (const auto& c : cases) {
        WriteFileBytes(file.Path(), std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n");
        FakeWindow loaded = WindowBeforeLoad();
        ExtraSettings loadedExtra;
        loadedExtra.FuncAddText = "_before";
        LoadSettingsFrom(file, loaded, loadedExtra);
        FakeWindow expected = WindowWithDefaults();
        ExtraSettings expectedExtra;
        c.change(expected, expectedExtra);
        // Text fields keep what they held when the key is missing: the record
        // itself starts with the defaults.
        if (std::string(c.key) != "FuncAddText") expectedExtra.FuncAddText = "_before";
        EXPECT_EQ(Fields(loaded), Fields(expected)) << c.section << " " << c.key << "=" << c.value;
        EXPECT_EQ(Fields(loadedExtra), Fields(expectedExtra)) << c.section << " " << c.key << "=" << c.value;
    }
}

TEST(LoadSettings, SavedValuesComeBack) {
    TempDir dir;
    IniFile file(dir.Path("Sifteron.ini"));
    FakeWindow saved;
    saved.inputFolder = "D:\\traces\\";
    saved.outputFolder = "E:\\out put\\";
    saved.checks = {false, true, true, false, true, false, false};
    saved.left = -1200;
    saved.top = 0;
    ExtraSettings savedExtra;
    savedExtra.FuncAddText = "_f";
    savedExtra.SQLsAddText = "";
    savedExtra.ExportAllFuncCalls = savedExtra.SQL_SuppressFast = true;
    savedExtra.ExportCallFrom = savedExtra.SQL_ShowNumOfRecs = savedExtra.ShowEnvironment = false;
    SaveSettings(saved, savedExtra, file);

    FakeWindow loaded = WindowBeforeLoad();
    ExtraSettings loadedExtra;
    LoadSettings(loaded, loadedExtra, file, IniFile(dir.Path("installed.ini")));
    EXPECT_EQ(Fields(loaded), Fields(saved));
    EXPECT_EQ(Fields(loadedExtra), Fields(savedExtra));
}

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
        FakeWindow window = WindowBeforeLoad();
        ExtraSettings extra;
        LoadSettings(window, extra, user, installed);
        const char* mark = c.mark ? c.mark : "(none)";
        EXPECT_EQ(window.inputFolder, c.userFileCounts ? "U:\\" : "I:\\") << mark;
        EXPECT_EQ(extra.FuncAddText, c.userFileCounts ? "_user" : "_installed") << mark;
        EXPECT_EQ(extra.ShowEnvironment, c.userFileCounts) << mark;
        EXPECT_EQ(window.checks.ExcludeNonsence, c.userFileCounts && std::string(mark) != "0") << mark;
    }
}

TEST(LoadSettings, NoFileAnywhereGivesEveryDefault) {
    TempDir dir;
    WriteFileBytes(dir.Path("user.ini"), "[GENERAL]\r\nSourcePath=U:\\\r\nX=1\r\n");
    FakeWindow window = WindowBeforeLoad();
    ExtraSettings extra;
    extra.FuncAddText = "_before";
    LoadSettings(window, extra, IniFile(dir.Path("user.ini")), IniFile(dir.Path("missing.ini")));
    EXPECT_EQ(Fields(window), Fields(WindowWithDefaults()));
    ExtraSettings expected;
    expected.FuncAddText = "_before";
    EXPECT_EQ(Fields(extra), Fields(expected));
}

}  // namespace
