// The client's jde.ini switch, its local trace and what the main window shows
// of them each second.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "client/ClientView.h"
#include "client/DebugLog.h"
#include "client/JdeIni.h"
#include "tests/TestSupport.h"

namespace {

// One backslash joins folder and name. None is added after a folder that already ends in one, and
// an empty folder gives the bare name.
TEST(JdeIni, PathInTheWindowsFolder) {
    EXPECT_EQ(JdeIniPathIn("C:\\WINDOWS"), "C:\\WINDOWS\\jde.ini");
    EXPECT_EQ(JdeIniPathIn("C:\\"), "C:\\jde.ini");
    EXPECT_EQ(JdeIniPathIn(""), "jde.ini");
}

// The switch is on only when [DEBUG] Output is exactly FILE or BOTH. Section and key names match
// without regard to case, but the value must match exactly. No Output key or no file means off.
TEST(JdeIni, SwitchState) {
    const struct {
        const char* text;  // nullptr: no file
        bool on;
    } cases[] = {
        {"[DEBUG]\r\nOutput=FILE\r\n", true},
        {"[DEBUG]\r\nOutput=BOTH\r\n", true},
        {"[debug]\r\noutput = FILE\r\n", true},  // section and key names without regard to case
        {"[DEBUG]\r\nOutput=File\r\n", false},   // the value exactly
        {"[DEBUG]\r\nOutput=file\r\n", false},
        {"[DEBUG]\r\nOutput=NONE\r\n", false},
        {"[DEBUG]\r\nLEVEL=BSFN\r\n", false},
        {nullptr, false},
    };
    TempDir dir;
    const IniFile jdeIni(dir.Path("jde.ini"));
    for (const auto& c : cases) {
        // Removed first, so the no-file case cannot see the previous case's file.
        std::filesystem::remove(jdeIni.Path());
        if (c.text) WriteFileBytes(jdeIni.Path(), c.text);
        EXPECT_EQ(DebugIsOn(jdeIni), c.on) << (c.text ? c.text : "no file");
    }
}

// On replaces LEVEL, Off keeps it; nothing else of the client's file changes.
TEST(JdeIni, WhatTheSwitchesWrite) {
    // The client's file has a comment, a blank line, other sections and a DebugFile key. After
    // each switch, everything but Output and LEVEL must stay byte for byte in place.
    const std::string before =
        "; the client's own\r\n[DB SYSTEM SETTINGS]\r\nServer=ENT01\r\n\r\n[DEBUG]\r\nOutput=NONE\r\n"
        "LEVEL=BSFN,EVENTS\r\nDebugFile=D:\\traces\\jdedebug.log\r\n[SIGNON]\r\nLASTENV=DV812\r\n";
    const std::string levels(kDebugLevels);
    TempDir dir;
    IniFile jdeIni(dir.Path("jde.ini"));
    WriteFileBytes(jdeIni.Path(), before);
    // Switching on sets Output=FILE and replaces LEVEL with kDebugLevels.
    SwitchDebugOn(jdeIni);
    const std::string on =
        "; the client's own\r\n[DB SYSTEM SETTINGS]\r\nServer=ENT01\r\n\r\n[DEBUG]\r\nOutput=FILE\r\n"
        "LEVEL=" + levels + "\r\nDebugFile=D:\\traces\\jdedebug.log\r\n[SIGNON]\r\nLASTENV=DV812\r\n";
    EXPECT_EQ(ReadFileBytes(jdeIni.Path()), on);
    EXPECT_TRUE(DebugIsOn(jdeIni));
    SwitchDebugOff(jdeIni);
    std::string off = on;
    // 11 is the length of "Output=FILE". Switching off writes NONE there and leaves LEVEL at
    // kDebugLevels, not the BSFN,EVENTS the file had before.
    off.replace(off.find("Output=FILE"), 11, "Output=NONE");
    EXPECT_EQ(ReadFileBytes(jdeIni.Path()), off);

    // A missing file is created with its DEBUG section.
    IniFile created(dir.Path("new.ini"));
    SwitchDebugOn(created);
    // The new file holds only the DEBUG section, with Output before LEVEL.
    EXPECT_EQ(ReadFileBytes(created.Path()), "[DEBUG]\r\nOutput=FILE\r\nLEVEL=" + levels + "\r\n");
}

TEST(JdeIni, ReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    IniFile jdeIni(dir.Path("jde.ini"));
    WriteFileBytes(jdeIni.Path(), "[DEBUG]\r\nOutput=NONE\r\n");
    // With no option given, permissions replaces the whole set, leaving read access only.
    std::filesystem::permissions(jdeIni.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    try {
        SwitchDebugOn(jdeIni);
        ADD_FAILURE() << "the switch wrote a read-only jde.ini";
    } catch (const IniWriteError& error) {
        // The message names the full path of the file.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + jdeIni.Path());
    }
    std::filesystem::permissions(jdeIni.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // After the refused write, the text is unchanged.
    EXPECT_EQ(ReadFileBytes(jdeIni.Path()), "[DEBUG]\r\nOutput=NONE\r\n");
}

// FindDebugLog asks exists about kDefaultDebugLog first and returns it if present. Otherwise it
// takes DebugFile from [DEBUG] and returns it only if that file exists, or else an empty string.
// Each case supplies exists from its own set, so no real path is touched.
TEST(DebugLog, FoundInOrder) {
    const std::string usual(kDefaultDebugLog);
    const struct {
        const char* what;
        const char* text;
        std::set<std::string> existing;
        std::string found;
    } cases[] = {
        {"the usual place wins, jde.ini unread", "[DEBUG]\r\nDebugFile=D:\\t\\jdedebug.log\r\n",
         {usual, "D:\\t\\jdedebug.log"}, usual},
        {"the file jde.ini names", "[DEBUG]\r\nDebugFile=D:\\t\\jdedebug.log\r\n", {"D:\\t\\jdedebug.log"},
         "D:\\t\\jdedebug.log"},
        {"named but missing", "[DEBUG]\r\nDebugFile=D:\\t\\jdedebug.log\r\n", {}, ""},
        {"no key, no file", "[DEBUG]\r\nOutput=FILE\r\n", {}, ""},
    };
    TempDir dir;
    const IniFile jdeIni(dir.Path("jde.ini"));
    for (const auto& c : cases) {
        WriteFileBytes(jdeIni.Path(), c.text);
        const auto exists = [&c](const std::string& path) { return c.existing.count(path) != 0; };
        EXPECT_EQ(FindDebugLog(jdeIni, exists), c.found) << c.what;
    }
}

// Sizes show in whole megabytes, rounded half to even: half a MiB gives 0, one byte more gives 1,
// 1.5 gives 2 and 2.5 also gives 2. The last case is 3072.5 MiB plus a byte and must give 3073,
// with no wrap past 2 GiB.
TEST(DebugLog, SizeInWholeMegabytesHalvesToEven) {
    constexpr int64_t kMiB = 1024 * 1024;
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 MB"},
        {100000, "0 MB"},
        {kMiB / 2, "0 MB"},
        {kMiB / 2 + 1, "1 MB"},
        {3 * kMiB / 2, "2 MB"},
        {5 * kMiB / 2, "2 MB"},
        {int64_t{3} * 1024 * kMiB + kMiB / 2 + 1, "3073 MB"},  // past 2 GiB: the true size
    };
    for (const auto& c : cases) EXPECT_EQ(DebugLogSizeText(c.bytes), c.text) << c.bytes;
}

// The file stays, with zero bytes, rather than being removed. A missing path returns false and
// fills the reason out-parameter.
TEST(DebugLog, EraseEmptiesTheFileAndKeepsIt) {
    TempDir dir;
    const std::string path = dir.Path("jdedebug.log");
    WriteFileBytes(path, std::string(5000, 'x'));
    std::string reason;
    EXPECT_TRUE(EraseDebugLog(path, reason));
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
    EXPECT_FALSE(EraseDebugLog(dir.Path("gone.log"), reason));
    EXPECT_FALSE(reason.empty());
}

// Erase takes the trace found while it is there, else asks for one; the
// search runs only then.
TEST(DebugLog, TheTraceEraseEmpties) {
    // For example, in "gone since the tick", C:\JDEDEBUG.LOG is no longer in the set, so search
    // runs and returns D:\mine.log, which exists and is erased. A picked name counts only if
    // exists confirms it. A cancelled search gives nullopt.
    const std::optional<std::string> none;
    const struct {
        const char* what;
        std::string found;
        std::set<std::string> existing;
        std::optional<std::string> picked;  // what the search answers
        bool searched;
        std::optional<std::string> erased;
    } cases[] = {
        {"found and there", "C:\\JDEDEBUG.LOG", {"C:\\JDEDEBUG.LOG"}, none, false, "C:\\JDEDEBUG.LOG"},
        {"gone since the tick", "C:\\JDEDEBUG.LOG", {"D:\\mine.log"}, "D:\\mine.log", true, "D:\\mine.log"},
        {"none found", "", {"D:\\mine.log"}, "D:\\mine.log", true, "D:\\mine.log"},
        {"search cancelled", "", {}, none, true, none},
        {"picked a name that is no file", "", {}, "D:\\typed.log", true, none},
    };
    for (const auto& c : cases) {
        bool searched = false;
        const auto exists = [&c](const std::string& path) { return c.existing.count(path) != 0; };
        // Records the call, so each case can check whether the search ran.
        const auto search = [&] {
            searched = true;
            return c.picked;
        };
        EXPECT_EQ(TraceToErase(c.found, exists, search), c.erased) << c.what;
        EXPECT_EQ(searched, c.searched) << c.what;
    }
}

// ReadClientView takes the jde.ini path, an exists check and a size function. Output=BOTH makes
// debugOn true, and the found trace's 3 MiB shows as "3 MB". LASTENV fills the panel text after
// two blanks and the window title after "Sifteron - ".
TEST(ClientView, WhatATickShows) {
    TempDir dir;
    const std::string jdeIni = dir.Path("jde.ini");
    WriteFileBytes(jdeIni, "[DEBUG]\r\nOutput=BOTH\r\nDebugFile=D:\\jdedebug.log\r\n[SIGNON]\r\nLASTENV=PY812\r\n");
    const auto size = [](const std::string&) { return int64_t{3} * 1024 * 1024; };
    ClientView view = ReadClientView(jdeIni, [](const std::string& p) { return p == "D:\\jdedebug.log"; }, size);
    EXPECT_EQ(view.tracePath, "D:\\jdedebug.log");
    EXPECT_EQ(view.sizeText, "3 MB");
    EXPECT_TRUE(view.traceActions);
    EXPECT_TRUE(view.debugOn);
    EXPECT_EQ(view.panelText, "  PY812");
    EXPECT_EQ(view.title, "Sifteron - PY812");

    // No jde.ini at all: no trace, switch off, no environment.
    view = ReadClientView(dir.Path("missing.ini"), [](const std::string&) { return false; }, size);
    EXPECT_EQ(view.sizeText, "not found");
    EXPECT_FALSE(view.traceActions);
    EXPECT_FALSE(view.debugOn);
    // With no environment, the panel keeps its two blanks and the title ends at its dash.
    EXPECT_EQ(view.panelText, "  ");
    EXPECT_EQ(view.title, "Sifteron - ");
}

// Only trailing digits go: "P9X1" keeps its inner 9, and a name of digits alone leaves nothing.
TEST(TrayIcon, LabelIsTheEnvironmentWithoutItsTrailingDigits) {
    EXPECT_EQ(EnvironmentLabel("DV812"), "DV");
    EXPECT_EQ(EnvironmentLabel("JDV9"), "JDV");
    EXPECT_EQ(EnvironmentLabel("P9X1"), "P9X");
    EXPECT_EQ(EnvironmentLabel("812"), "");
    EXPECT_EQ(EnvironmentLabel(""), "");
}

// Ticks in a row: drawn at the first, again only when the environment
// changes or the icon comes back after being switched off.
TEST(TrayIcon, RedrawnWhenTheEnvironmentChanges) {
    // Tick 5 is redrawn although PY812 is unchanged, so switching the icon off must also forget
    // what was last shown. "812" redraws because the environment changed, but shows nothing since
    // its label is empty. The first "" redraws once, and the second does not.
    const struct {
        const char* environment;
        bool showEnvironment;
        bool redraw;
        bool show;
        const char* label;
    } ticks[] = {
        {"DV812", true, true, true, "DV"},
        {"DV812", true, false, false, ""},
        {"PY812", true, true, true, "PY"},
        {"PY812", false, false, false, ""},
        {"PY812", false, false, false, ""},
        {"PY812", true, true, true, "PY"},
        {"812", true, true, false, ""},  // nothing to spell: the icon stays out of the tray
        {"", true, true, false, ""},
        {"", true, false, false, ""},
    };
    // lastShown is the only state carried from tick to tick, so NextTrayStep must update it.
    // Starting from kNothingShown makes the first tick draw.
    std::string lastShown = kNothingShown;
    int tick = 0;
    for (const auto& t : ticks) {
        const TrayStep step = NextTrayStep(t.environment, t.showEnvironment, lastShown);
        EXPECT_EQ(step.redraw, t.redraw) << "tick " << tick;
        EXPECT_EQ(step.show, t.show) << "tick " << tick;
        EXPECT_EQ(step.label, t.label) << "tick " << tick;
        if (step.redraw) {
            // The hint is checked only on redraw ticks.
            EXPECT_EQ(step.hint, std::string("Sifteron - ") + t.environment) << "tick " << tick;
        }
        ++tick;
    }
}

TEST(TrayIcon, LabelSizeAndPlace) {
    // Widths at 8, 7 and 6 points.
    const struct {
        int at8, at7, at6, points;
    } sizes[] = {{17, 15, 13, 8}, {18, 17, 15, 7}, {20, 18, 17, 6}, {30, 25, 20, 6}};
    for (const auto& s : sizes) {
        // The lambda gives the label's width at 8, 7 or 6 points. The cases call for the largest
        // size whose width is at most 17: 17 at 8 points keeps 8, and 18 drops to 7. When even 6
        // points is too wide, as with 20, 6 is still chosen.
        const int points = IconLabelPoints([&s](int p) { return p == 8 ? s.at8 : p == 7 ? s.at7 : s.at6; });
        EXPECT_EQ(points, s.points) << s.at8;
    }
    const struct {
        int width, height, x, y;
    } places[] = {{12, 13, 2, 2}, {13, 14, 1, 2}, {16, 16, 0, 1}, {17, 13, 0, 2}, {19, 13, -1, 2}, {20, 12, -2, 3}};
    for (const auto& p : places) {
        // The table's values match (16 - width) / 2 and (18 - height) / 2 with truncation toward
        // zero. For example, width 19 gives -1, width 17 gives 0 and height 12 gives 3.
        const IconTextOrigin origin = LabelOrigin(p.width, p.height);
        EXPECT_EQ(origin.x, p.x) << p.width;
        EXPECT_EQ(origin.y, p.y) << p.height;
    }
}

}  // namespace
