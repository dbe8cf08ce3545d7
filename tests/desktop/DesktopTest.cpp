// Sifteron.exe end to end, driven from outside as a user drives it: the main
// window, the output-name question, Start and the results chooser, the
// failure boxes, the Additional Settings dialog, the settings file written at
// close, minimising and restoring, the client's debug switch, trace and
// environment in the title, the status bar and the tray. The sizes, captions,
// hints, colours and fonts are checked on the running windows. Runs under
// Wine with a virtual desktop on Xvfb (the tray is read from Wine's desktop
// shell); one test at a time.
//
// Usage: sifteron_desktop_tests SIFTERON.EXE CLI.EXE DATA_FOLDER SAMPLES_FOLDER [SHOTS_FOLDER]
//        sifteron_desktop_tests --record ... FILE   (the program the shell opens files with)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "desktop/ControlIds.h"
#include "tests/TestSupport.h"
#include "tests/desktop/DesktopDriver.h"

namespace {

// The program's arguments, turned into Windows paths by main before any test runs. An empty shots
// means no screenshots are saved.
struct Arguments {
    std::string sifteron;
    std::string cli;  // the command line, sifteron.exe
    std::string data;
    std::string samples;
    std::string shots;
} arguments;

// For the whole run, the AppData value under this key points at a scratch folder, under which the
// tests look for Sifteron's settings.
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The file class registered for .log, .txt and .html; its open command starts this same test
// program with --record.
constexpr char kRecordedClass[] = "SifteronTest.Recorded";
// Names the record file. The variable is set in this process, so Sifteron inherits it and passes
// it on to the recording processes the shell starts for it.
constexpr char kRecordVariable[] = "SIFTERON_TEST_RECORD";
// COLORREF values, compared with what ScreenPixel returns.
constexpr COLORREF kFormColour = RGB(0xE0, 0xF0, 0xFF);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// The client every test starts with: its trace on, signed on to DV812.
constexpr char kEnvironment[] = "DV812";
constexpr char kTitle[] = "Sifteron - DV812";  // the application's title, the taskbar text
// The size label for the trace that SetUp makes, 12 MB plus 300 KB. The label shows whole
// megabytes, so the extra 300 KB do not appear.
constexpr char kTraceSize[] = "12 MB";

// The client's jde.ini, in the Windows folder.
std::string JdeIniPath() {
    char folder[MAX_PATH] = "";
    GetWindowsDirectoryA(folder, sizeof folder);
    // The client's configuration file sits in the Windows folder, not in a folder of the test's
    // own, so the environment saves it first and puts it back at the end.
    return std::string(folder) + "\\jde.ini";
}

// A jde.ini as the client keeps it, with lines Sifteron must leave alone.
std::string JdeIniText(const std::string& output, const std::string& trace,
                       const std::string& environment = kEnvironment, const std::string& level = "BSFN,EVENTS") {
    // Lines end in CR LF, and there is a comment line and sections other than DEBUG, so tests can
    // check that a switch rewrites only the Output and LEVEL lines. The environment and LEVEL
    // parameters let a test make the file as Sifteron should leave it.
    return "; EnterpriseOne client\r\n[DB SYSTEM SETTINGS]\r\nServer=ENT01\r\n\r\n[DEBUG]\r\nOutput=" + output +
           "\r\nLEVEL=" + level + "\r\nDebugFile=" + trace + "\r\n[SIGNON]\r\nLASTENV=" + environment + "\r\n";
}

// A null value reads the key's default value. Only REG_SZ data that fits in 2048 bytes is read; a
// missing key, another type or longer data all give nullopt.
std::optional<std::string> ReadDefault(HKEY root, const std::string& key, const char* value = nullptr) {
    char data[2048];
    DWORD size = sizeof data;
    if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

void WriteText(HKEY root, const std::string& key, const char* value, const std::string& text) {
    HKEY handle;
    // Silently does nothing when the key can neither be created nor opened.
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
}

// For the whole run: a settings folder of the test's own, and the recording
// program registered for the files and addresses Sifteron opens. Everything
// is put back at the end.
class DesktopEnvironment : public ::testing::Environment {
public:
    // A global environment: SetUp runs once before the first test and TearDown once after the
    // last.
    void SetUp() override {
        appData_ = scratch_.Path("AppData");
        CreateDirectoryA(appData_.c_str(), nullptr);
        savedAppData_ = ReadDefault(HKEY_CURRENT_USER, kShellFolders, "AppData");
        // The old AppData value is kept for TearDown before the scratch folder takes its place.
        WriteText(HKEY_CURRENT_USER, kShellFolders, "AppData", appData_);
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        std::string command = "\"";
        // Both this program's path and %1 are quoted, so a file name with spaces reaches Record as
        // its last argument.
        command.append(self).append("\" --record \"%1\"");
        WriteText(HKEY_CLASSES_ROOT, std::string(kRecordedClass) + "\\shell\\open\\command", nullptr, command);
        for (const char* extension : {".log", ".txt", ".html"}) {
            // nullopt marks an extension that had no class, so that TearDown deletes its key
            // instead of restoring a value.
            savedClasses_[extension] = ReadDefault(HKEY_CLASSES_ROOT, extension);
            WriteText(HKEY_CLASSES_ROOT, extension, nullptr, kRecordedClass);
        }
        SetEnvironmentVariableA(kRecordVariable, scratch_.Path("opened.txt").c_str());
        // The client's own files: a jde.ini there is put back at the end; a
        // trace at the client's usual place would be found before the tests'.
        if (PathExists(JdeIniPath())) savedJdeIni_ = ReadFileBytes(JdeIniPath());
        // A trace at that path would be found before the tests' own trace, so the run stops with
        // status 2, as for a usage error, before any test runs.
        if (PathExists("C:\\JDEDEBUG.LOG")) {
            std::fprintf(stderr, "C:\\JDEDEBUG.LOG exists: the tests need the client's trace elsewhere\n");
            std::exit(2);
        }
        // The pointer stays away from the windows, so that no hint pops up
        // in a screenshot.
        SetCursorPos(0, 0);
    }

    void TearDown() override {
        // Some tests make jde.ini read-only, so the attribute is cleared first to let the file be
        // rewritten or deleted.
        SetFileAttributesA(JdeIniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        if (savedJdeIni_) {
            WriteFileBytes(JdeIniPath(), *savedJdeIni_);
        } else {
            DeleteFileA(JdeIniPath().c_str());
        }
        if (savedAppData_) WriteText(HKEY_CURRENT_USER, kShellFolders, "AppData", *savedAppData_);
        for (const auto& [extension, saved] : savedClasses_) {
            if (saved) {
                WriteText(HKEY_CLASSES_ROOT, extension, nullptr, *saved);
            } else {
                RegDeleteKeyA(HKEY_CLASSES_ROOT, extension.c_str());
            }
        }
        // Keys are deleted deepest first because RegDeleteKeyA removes only a key with no subkeys.
        // The empty suffix deletes the class key itself.
        for (const char* key : {"\\shell\\open\\command", "\\shell\\open", "\\shell", ""})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kRecordedClass) + key).c_str());
    }

    // instance is set in main before RUN_ALL_TESTS, so tests can use these accessors.
    static std::string SettingsFolder() { return instance->appData_ + "\\Sifteron\\"; }
    static std::string RecordFile() { return instance->scratch_.Path("opened.txt"); }

    static DesktopEnvironment* instance;

private:
    // The scratch folder holds the redirected AppData folder and the record file for the whole
    // run.
    TempDir scratch_;
    std::string appData_;
    std::optional<std::string> savedAppData_;
    std::optional<std::string> savedJdeIni_;
    std::map<std::string, std::optional<std::string>> savedClasses_;
};

DesktopEnvironment* DesktopEnvironment::instance = nullptr;

// The files and addresses the recording program was started with, in the
// order the processes were created.
std::vector<std::string> Opened() {
    // Each record line is a creation time followed by the argument, for example "42 C:\x.log".
    // Pairs sort by time, and by name when two times are equal, because the recording processes
    // may append in another order than they were started.
    std::vector<std::pair<unsigned long long, std::string>> lines;
    std::istringstream text(ReadFileBytes(DesktopEnvironment::RecordFile()));
    unsigned long long created = 0;
    std::string name;
    // std::ws skips the blank after the number, and getline takes the rest of the line, spaces
    // included. The CR before the LF is dropped. A missing record file yields no lines.
    while (text >> created && std::getline(text >> std::ws, name)) {
        if (!name.empty() && name.back() == '\r') name.pop_back();
        lines.emplace_back(created, name);
    }
    std::stable_sort(lines.begin(), lines.end());
    std::vector<std::string> names;
    for (const auto& line : lines) names.push_back(line.second);
    return names;
}

std::vector<std::string> WaitForOpened(size_t count) {
    // Waits up to 10 seconds for at least count entries and then returns whatever is there, which
    // can be fewer; callers compare the whole list.
    WaitFor([count] { return Opened().size() >= count; });
    return Opened();
}

// Deleting the file empties the record, and the next recording process creates it again.
void ForgetOpened() { DeleteFileA(DesktopEnvironment::RecordFile().c_str()); }

// The recording program: appends its creation time and its last argument.
int Record(const char* opened) {
    const char* file = std::getenv(kRecordVariable);
    // Without the variable, the process exits with 1 and writes nothing.
    if (!file) return 1;
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // The process creation time as one 64-bit count of 100-nanosecond units, so a process started
    // later sorts later in Opened.
    const unsigned long long time = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                                    created.dwLowDateTime;
    // The named mutex serialises the appends of recording processes that run at the same time. The
    // wait is limited to 10 seconds.
    const HANDLE lock = CreateMutexA(nullptr, FALSE, "SifteronTestRecord");
    WaitForSingleObject(lock, 10000);
    if (FILE* out = std::fopen(file, "ab")) {
        // Writes the format that Opened parses: the number, one blank and the argument, ended by
        // CR LF.
        std::fprintf(out, "%llu %s\r\n", time, opened);
        std::fclose(out);
    }
    ReleaseMutex(lock);
    CloseHandle(lock);
    return 0;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from no settings at all, and a client whose
        // trace is on, 12 MB large, signed on to DV812.
        std::error_code ignored;
        // The error_code form does not throw when the folder is missing. Removing the folder
        // leaves Sifteron with no Sifteron.ini and no pattern list.
        std::filesystem::remove_all(DesktopEnvironment::SettingsFolder(), ignored);
        ForgetOpened();
        clientTrace_ = scratch_.Path("client.log");
        // 12 MB plus 300 KB, so the size label reads kTraceSize and not a rounded-up value.
        SetFileLength(clientTrace_, 12 * 1024 * 1024 + 300 * 1024);
        // Clears a read-only attribute that a test which failed before restoring the file may have
        // left.
        SetFileAttributesA(JdeIniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
        // Output=FILE means debugging is on, with the trace at clientTrace_ and DV812 as the last
        // environment.
        WriteFileBytes(JdeIniPath(), JdeIniText("FILE", clientTrace_));
    }

    // Starts the program and waits for its first tick, which shows the
    // client's state.
    std::unique_ptr<SifteronProcess> Start(const std::string& argument = "") {
        auto process = std::make_unique<SifteronProcess>(arguments.sifteron, argument);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. The test goes on with whatever window was found.
        EXPECT_TRUE(process->MainWindow()) << "the main window did not show";
        // The size label stays empty until the first tick fills it, so a non-empty label shows
        // that the client's state is on display.
        EXPECT_TRUE(WaitFor([&] { return !TextOf(process->Control(IDC_LB_JDE_DEBUG_SIZE)).empty(); }))
            << "no tick";
        return process;
    }

    // A file of that length whose bytes cost no disk.
    static void SetFileLength(const std::string& path, LONGLONG length) {
        // OPEN_ALWAYS reuses an existing file, so this both grows and shortens a file to the given
        // length.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        LARGE_INTEGER end;
        end.QuadPart = length;
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }

    // A copy of a fixture trace in a folder of the test's own.
    std::string Trace(const std::string& name = "jdedebug.log", const std::string& from = "") {
        const std::string path = scratch_.Path(name);
        // An empty from picks trace.log in the data folder. CopyFileA with FALSE overwrites an
        // earlier copy of the same name.
        const std::string source = from.empty() ? arguments.data + "\\trace.log" : from;
        CopyFileA(source.c_str(), path.c_str(), FALSE);
        return path;
    }

    // Puts the focus into a control as a click does.
    static void Focus(HWND control) {
        // Press and release at point 2,2 of the control's client area, both posted so the test
        // does not wait for the handlers. The focus change is then awaited for up to 10 seconds.
        PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        EXPECT_TRUE(WaitFor([control] { return FocusOf(control) == control; })) << "no focus";
    }

    static void SaveShot(HWND window, const char* name) {
        // Screenshots are saved only when a shots folder was given on the command line.
        if (arguments.shots.empty()) return;
        // The window as the user sees it at work: in front, no hint under the pointer.
        SetCursorPos(0, 0);
        BringToFront(window);
        SaveWindowPicture(window, arguments.shots + "\\" + name + ".bmp");
    }

    TempDir scratch_;
    // The scratch folder is per test, so the outputs and traces of one test never meet those of
    // another.
    std::string clientTrace_;  // where the client's jde.ini puts its trace
};

std::string Ini(const std::string& name = "Sifteron.ini") {
    // name is relative to the redirected settings folder, so this reads what the program wrote at
    // close.
    return ReadFileBytes(DesktopEnvironment::SettingsFolder() + name);
}

// --- the main window ---------------------------------------------------------

struct ControlLook {
    // The identifier, the class name as GetClassNameA reports it, the exact text and the hint
    // text, with nullptr meaning the control has no tool at all.
    int id;
    const char* windowClass;
    const char* text;
    const char* hint;  // nullptr: none
};

// Texts compare exactly, including the blanks around group box captions. Edit fields that start
// empty and buttons that show only an icon expect "".
const ControlLook kMainControls[] = {
    {IDC_GB_FILE_NAMES, "Button", " File name ", nullptr},
    {IDC_LB_INPUT_FILE, "Static", "Input File:", nullptr},
    {IDC_ED_INPUT_FILE, "Edit", "", "Select jdedebug.log file"},
    {IDC_GB_OPTIMIZE, "Button", " Log optimization ", nullptr},
    {IDC_LB_OUTPUT_FILE, "Static", "Output File:", nullptr},
    {IDC_ED_OUTPUT_FILE, "Edit", "", "Name for optimized log (irrelevant lines removed)"},
    {IDC_LB_MAX_SIZE, "Static", "Max size:", nullptr},
    {IDC_ED_MAX_OUTPUT_SIZE, "Edit", "0", "Define maximal size of output log"},
    {IDC_LB_KB, "Static", "kB", nullptr},
    {IDC_CHK_EXCLUDE_NONSENCE, "Button", "Exclude irrelevant lines",
     "Exclude irrelevant lines from the log (see definition)"},
    {IDC_BT_DEFINE_IRRELEVANT, "Button", "", "Define irrelevant lines in the log"},
    {IDC_CHK_EXCLUDE_BSFN_DUMP, "Button", "Exclude BSFN dumping", "Exclude BSFN dumping from the log"},
    {IDC_CHK_EXCLUDE_TIME, "Button", "Exclude time information", "Exclude time information from the log"},
    {IDC_CHK_EXCLUDE_MODULE, "Button", "Exclude module information", "Exclude module information"},
    {IDC_CHK_BUILD_REF_FILE, "Button", "Build reference file", nullptr},
    {IDC_CHK_FUNC_HIERARCHY, "Button", "Functions extra info", "Export special analysis of BSFNs"},
    {IDC_CHK_SQL_EXTRA_INFO, "Button", "SQLs extra info", "Export special analysis of SQL statements"},
    {IDC_LB_TIME_FROM, "Static", "Time from:", nullptr},
    {IDC_ED_TIME_FROM, "Edit", "00:00:00", "The output will start when this time in the source log is reached"},
    {IDC_LB_TEXT_FROM, "Static", "Text from:", nullptr},
    {IDC_ED_TEXT_FROM, "Edit", "", "The output will start when this text is found in the log"},
    {IDC_BT_MORE_SETTINGS, "Button", "Settings", "Define other settings for export"},
    {IDC_BT_OPTIMIZATION, "Button", "Start", "Start processing the jdedebug.log"},
    {IDC_GB_SPECIAL, "Button", " JdeDebug.log ", nullptr},
    {IDC_BT_ERASE_JDE_DEBUG_LOG, "Button", "Erase", "Erase jdedebug.log on local drive"},
    {IDC_BT_OPEN_DEBUG_LOG, "Button", "Open", "Open local jdedebug.log"},
    {IDC_LB_JDE_DEBUG_SIZE, "Static", kTraceSize, nullptr},
    {IDC_GB_DEBUGGING, "Button", " Debugging ", nullptr},
    {IDC_RB_DEBUGGING_ON, "Button", "On", "Checked if debugging is on"},
    {IDC_RB_DEBUGGING_OFF, "Button", "Off", "Checked if debugging is off"},
    {IDC_BT_HELP, "Button", "", "Online help"},
};

void ExpectLooks(SifteronProcess& sifteron, HWND window, const ControlLook* begin, const ControlLook* end) {
    std::map<int, std::string> hints;
    // The hints are collected once into a map keyed by control identifier. A listed hint that is
    // missing then compares as "", and a control expected to have no hint must not appear in the
    // map at all.
    for (const Hint& hint : HintsOf(sifteron.Process(), window)) hints[hint.id] = hint.text;
    for (const ControlLook* look = begin; look != end; ++look) {
        const HWND control = GetDlgItem(window, look->id);
        // A fatal failure returns from ExpectLooks only, so the calling test continues with its
        // other checks.
        ASSERT_TRUE(control) << look->text;
        char windowClass[64] = "";
        GetClassNameA(control, windowClass, sizeof windowClass);
        EXPECT_STREQ(windowClass, look->windowClass) << look->id;
        EXPECT_EQ(TextOf(control), look->text) << look->id;
        if (look->hint) {
            EXPECT_EQ(hints[look->id], look->hint) << look->text;
        } else {
            EXPECT_EQ(hints.count(look->id), 0u) << look->text << " has a hint";
        }
    }
}

// The controls that Tab reaches from `first`, in order, until it is back.
std::vector<HWND> TabCycle(HWND first, bool backwards) {
    std::vector<HWND> cycle{first};
    // Stops when the focus comes back to first, when a Tab does not move it within 2 seconds, or
    // after 60 presses. first leads the list and is not repeated at its end.
    for (int i = 0; i < 60; ++i) {
        // FocusOf asks the thread that owns first, so this is the focus anywhere in that window's
        // thread.
        const HWND before = FocusOf(first);
        PressKey(first, VK_TAB, backwards);
        WaitFor([&] { return FocusOf(first) != before; }, std::chrono::seconds(2));
        const HWND now = FocusOf(first);
        // now equal to before means the Tab did not move the focus within its 2 seconds.
        if (now == first || now == before) break;
        cycle.push_back(now);
    }
    return cycle;
}

// Reading order: top to bottom, and left to right within a row.
void ExpectReadingOrder(const std::vector<HWND>& cycle) {
    for (size_t i = 1; i < cycle.size(); ++i) {
        const RECT a = RectInParent(cycle[i - 1]);
        const RECT b = RectInParent(cycle[i]);
        // Two controls are in the same row when their vertical spans overlap. With a from 10 to 30
        // and b starting at 20 they share a row, so b must lie further right; otherwise b must
        // start lower than a.
        const bool sameRow = b.top < a.bottom && a.top < b.bottom;
        EXPECT_TRUE(sameRow ? b.left > a.left : b.top > a.top)
            << "Tab from " << TextOf(cycle[i - 1]) << " (" << GetDlgCtrlID(cycle[i - 1]) << ") to "
            << TextOf(cycle[i]) << " (" << GetDlgCtrlID(cycle[i]) << ")";
    }
}

TEST_F(Desktop, MainWindowSizesCaptionsHintsFontsAndTabOrder) {
    auto sifteron = Start();
    const HWND main = sifteron->MainWindow();
    // Prints how long the program took from process creation to a visible main window, as a figure
    // to read, not a check.
    std::printf("start-up to a visible main window: %.2f s\n", sifteron->StartSeconds());
    SaveShot(main, "main-window");

    EXPECT_EQ(TextOf(main), "Sifteron");
    const RECT client = ClientRectOf(main);
    // A client area of 465 by 468 pixels. The window's position of 206,112 is the one used when
    // there are no settings, which is how every test starts.
    EXPECT_EQ(client.right, 465);
    EXPECT_EQ(client.bottom, 468);
    RECT window;
    GetWindowRect(main, &window);
    EXPECT_EQ(window.left, 206);
    EXPECT_EQ(window.top, 112);
    const LONG style = GetWindowLongA(main, GWL_STYLE);
    // A system menu and a minimise box, but neither a maximise box nor a resizable frame.
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "a fixed single border";

    // The application's own window carries the taskbar text and owns the main window.
    const HWND application = sifteron->FindWindowOf(SIFTERON_APPLICATION_CLASS);
    EXPECT_EQ(TextOf(application), kTitle);
    EXPECT_EQ(GetWindow(main, GW_OWNER), application);
    // The other windows exist from the start, hidden.
    const HWND viewer = sifteron->FindWindowOf(SIFTERON_FILE_VIEWER_CLASS, "Log Viewer");
    EXPECT_TRUE(viewer && !IsWindowVisible(viewer));
    EXPECT_TRUE(sifteron->FindWindowOf(SIFTERON_EXTRA_SETTINGS_CLASS, "Additional Settings"));
    EXPECT_TRUE(sifteron->FindWindowOf(SIFTERON_WHAT_FILES_OPEN_CLASS, "Choose files to open"));

    ExpectLooks(*sifteron, main, std::begin(kMainControls), std::end(kMainControls));
    // The reference-file check box exists, and ExpectLooks checked its text, but it stays hidden;
    // the system menu test ticks it through the menu.
    EXPECT_FALSE(IsWindowVisible(sifteron->Control(IDC_CHK_BUILD_REF_FILE)));
    const std::map<int, bool> ticked = {
        {IDC_CHK_EXCLUDE_NONSENCE, true}, {IDC_CHK_EXCLUDE_BSFN_DUMP, false}, {IDC_CHK_EXCLUDE_TIME, false},
        {IDC_CHK_EXCLUDE_MODULE, true},   {IDC_CHK_BUILD_REF_FILE, false},    {IDC_CHK_FUNC_HIERARCHY, true},
        {IDC_CHK_SQL_EXTRA_INFO, true},   {IDC_RB_DEBUGGING_ON, true},        {IDC_RB_DEBUGGING_OFF, false},
    };
    for (const auto& [id, checked] : ticked) EXPECT_EQ(CheckedOf(sifteron->Control(id)), checked) << id;
    // EM_GETLIMITTEXT shows that the maximum size field accepts at most six characters.
    EXPECT_EQ(SendMessageA(sifteron->Control(IDC_ED_MAX_OUTPUT_SIZE), EM_GETLIMITTEXT, 0, 0), 6);

    // The status bar: the product line with the version for "XX", then the
    // environment's panel from 400 pixels to the edge.
    const HWND status = sifteron->Control(IDC_SB_STATUS);
    const std::string product = StatusText(sifteron->Process(), status, 0);
    // Only a part of the product line is fixed, so find is used instead of an exact comparison.
    EXPECT_NE(product.find("Sifteron 1.3 "), std::string::npos) << product;
    EXPECT_EQ(product.find("XX"), std::string::npos) << product;
    EXPECT_EQ(StatusText(sifteron->Process(), status, 1), std::string("  ") + kEnvironment);
    // The first panel ends at 400, and -1 marks the last panel as reaching the window's right
    // edge.
    EXPECT_EQ(StatusEdges(sifteron->Process(), status), (std::vector<int>{400, -1}));

    // Colours and fonts as the screen shows them.
    const RECT onScreen = ClientOnScreen(main);
    // Two pixels inside the client's top-left corner show the form colour, and four pixels inside
    // the optimisation group's bottom-left corner show white.
    EXPECT_EQ(ScreenPixel(onScreen.left + 2, onScreen.top + 2), kFormColour);
    const RECT group = RectInParent(sifteron->Control(IDC_GB_OPTIMIZE));
    EXPECT_EQ(ScreenPixel(onScreen.left + group.left + 4, onScreen.top + group.bottom - 4), kWhite);
    // A height of -11 asks for a character height of 11 pixels. The Start button's text is bold on
    // the button face colour.
    EXPECT_TRUE(DrawnWithFont(sifteron->Control(IDC_LB_INPUT_FILE), "MS Sans Serif", -11, FW_NORMAL, kWhite));
    EXPECT_TRUE(DrawnWithFont(sifteron->Control(IDC_CHK_EXCLUDE_TIME), "MS Sans Serif", -11, FW_NORMAL, kWhite));
    EXPECT_TRUE(DrawnWithFont(sifteron->Control(IDC_BT_OPTIMIZATION), "MS Sans Serif", -11, FW_BOLD,
                              GetSysColor(COLOR_BTNFACE)))
        << "Start in bold";
    // A different face must fail, which shows that the pixel comparison is strict enough to tell
    // fonts apart.
    EXPECT_FALSE(DrawnWithFont(sifteron->Control(IDC_LB_INPUT_FILE), "Tahoma", -11, FW_NORMAL, kWhite))
        << "the comparison tells fonts apart";

    // Tab and Shift+Tab go round the controls in reading order.
    const HWND input = sifteron->Control(IDC_ED_INPUT_FILE);
    Focus(input);
    const std::vector<HWND> forward = TabCycle(input, false);
    // At least 15 stops before the focus comes back to the input field.
    EXPECT_GE(forward.size(), 15u);
    ExpectReadingOrder(forward);
    std::vector<HWND> backward = TabCycle(input, true);
    // The backward cycle lists the controls after first in reverse. Reversing all but the first
    // element gives the forward order: {A, C, B} becomes {A, B, C}.
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward) << "Shift+Tab goes the same way back";
}

// --- the output name question --------------------------------------------------

TEST_F(Desktop, LeavingTheInputFieldOffersTheDefaultOutputName) {
    const std::string trace = Trace();
    auto sifteron = Start();
    const HWND input = sifteron->Control(IDC_ED_INPUT_FILE);
    const HWND output = sifteron->Control(IDC_ED_OUTPUT_FILE);
    // Sets the text without typing, then focuses the field and tabs out of it, so the program sees
    // the input field lose the focus. It then waits for the focus to leave.
    const auto leaveInput = [&](const std::string& text) {
        SetTextOf(input, text);
        Focus(input);
        PressKey(input, VK_TAB);
        WaitFor([&] { return FocusOf(input) != input; });
    };

    leaveInput(trace);
    HWND box = sifteron->WaitForMessageBox("Output file");
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), "Do you wish to assign default output filename?");
    // A question icon, and the box is owned by the main window, which keeps it in front of that
    // window.
    EXPECT_EQ(MessageBoxIcon(box), BoxIcon::Question);
    EXPECT_EQ(GetWindow(box, GW_OWNER), sifteron->MainWindow());
    // IDNO leaves the output field empty.
    Answer(box, IDNO);
    ASSERT_TRUE(WaitFor([&] { return !sifteron->HasMessageBox(); }));
    EXPECT_EQ(TextOf(output), "");

    leaveInput(trace);
    box = sifteron->WaitForMessageBox("Output file");
    ASSERT_TRUE(box);
    Answer(box, IDYES);
    ASSERT_TRUE(WaitFor([&] { return !TextOf(output).empty(); }));
    // IDYES puts res_ before the file name in the same folder: scratch\jdedebug.log becomes
    // scratch\res_jdedebug.log.
    EXPECT_EQ(TextOf(output), scratch_.Path("res_jdedebug.log"));

    // No question: the output field holds a name, the file does not exist,
    // or the name is in quotes.
    for (const auto& [text, outputText] : {std::pair<std::string, std::string>{trace, "x.log"},
                                           {scratch_.Path("missing.log"), ""},
                                           {"\"" + trace + "\"", ""}}) {
        SetTextOf(output, outputText);
        leaveInput(text);
        // Gives a box that would come 300 ms to show.
        Sleep(300);
        EXPECT_FALSE(sifteron->HasMessageBox()) << text;
    }
}

TEST_F(Desktop, TheBrowseDialogAsksEvenAfterCancel) {
    const std::string trace = Trace("my trace.log");
    auto sifteron = Start();
    // The name is in quotes and contains a blank, and the output field already holds a name.
    // Leaving the input field would ask nothing here, yet the browse dialog asks all the same.
    SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), "\"" + trace + "\"");
    SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), "kept.log");
    Click(sifteron->Control(IDC_BT_INPUT_BROWSE));
    // The file dialog has the system dialog class, so the message-box wait finds it by its
    // caption.
    const HWND dialog = sifteron->WaitForMessageBox("Open Log File");
    ASSERT_TRUE(dialog) << "the input's browse dialog";
    Answer(dialog, IDCANCEL);
    const HWND box = sifteron->WaitForMessageBox("Output file");
    ASSERT_TRUE(box) << "the question comes after Cancel too";
    Answer(box, IDYES);
    // The default name is built from the unquoted path: "my trace.log" gives "res_my trace.log".
    EXPECT_TRUE(WaitFor([&] { return TextOf(sifteron->Control(IDC_ED_OUTPUT_FILE)) == scratch_.Path("res_my trace.log"); }))
        << TextOf(sifteron->Control(IDC_ED_OUTPUT_FILE));

    Click(sifteron->Control(IDC_BT_OUTPUT_BROWSE));
    const HWND save = sifteron->WaitForMessageBox("Choose output file");
    ASSERT_TRUE(save) << "the output's browse dialog";
    Answer(save, IDCANCEL);
    // Cancelling the output's dialog asks no question and leaves no dialog open.
    EXPECT_TRUE(WaitFor([&] { return !sifteron->HasMessageBox(); }));
}

TEST_F(Desktop, AFileNamedOnTheCommandLineIsTakenAsIfPicked) {
    const std::string trace = Trace("opened with.log");
    // SifteronProcess puts the argument in quotes, which is how the input field shows it
    // afterwards; the question follows as it does after a pick.
    auto sifteron = Start(trace);
    const HWND box = sifteron->WaitForMessageBox("Output file");
    ASSERT_TRUE(box);
    Answer(box, IDYES);
    EXPECT_TRUE(WaitFor([&] { return !TextOf(sifteron->Control(IDC_ED_OUTPUT_FILE)).empty(); }));
    EXPECT_EQ(TextOf(sifteron->Control(IDC_ED_OUTPUT_FILE)), scratch_.Path("res_opened with.log"));
    EXPECT_EQ(TextOf(sifteron->Control(IDC_ED_INPUT_FILE)), "\"" + trace + "\"");
}

// --- Start and the results chooser ---------------------------------------------

// Presses Start and waits for the chooser.
HWND StartRun(SifteronProcess& sifteron) {
    // The click is posted, and the wait for the visible chooser lasts up to 10 seconds. The result
    // is null when the run fails or takes longer than that.
    Click(sifteron.Control(IDC_BT_OPTIMIZATION));
    return sifteron.WaitForWindow(SIFTERON_WHAT_FILES_OPEN_CLASS, "Choose files to open");
}

TEST_F(Desktop, StartRunsThePassAndTheChooserOpensTheChosenFilesInOrder) {
    // The user's own pattern list: the outputs are then those of the command
    // line's run with its defaults.
    CreateDirectoryA(DesktopEnvironment::SettingsFolder().c_str(), nullptr);
    CopyFileA((arguments.data + "\\irrelevant.txt").c_str(),
              (DesktopEnvironment::SettingsFolder() + "irrelevant.txt").c_str(), FALSE);
    const std::string trace = Trace("trace.log");
    const std::string output = scratch_.Path("res_trace.log");
    auto sifteron = Start();
    SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), trace);
    SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), output);

    HWND chooser = StartRun(*sifteron);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), sifteron->MainWindow());
    const RECT client = ClientRectOf(chooser);
    // The chooser's client area is 257 by 161 pixels with no reports added; the hot-spot case
    // below adds 28 pixels.
    EXPECT_EQ(client.right, 257);
    EXPECT_EQ(client.bottom, 161);
    const LONG style = GetWindowLongA(chooser, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    // The three flags are tested together, so any one of them fails the check.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    const ControlLook rows[] = {
        {IDC_CHK_OPTIMIZED_LOG, "Button", "Optimized log", "Check to open the output log"},
        {IDC_CHK_FUNCTIONS, "Button", "Analysis of BSFNs", "Check to open the BSFN analysis log"},
        {IDC_CHK_SQLS, "Button", "Analysis of SQLs", "Check to open the SQL analysis log"},
        {IDC_LB_SIZE_LOG, "Static", "1 kB", nullptr},
        {IDC_LB_SIZE_BSFNS, "Static", "0 kB", nullptr},
        {IDC_LB_SIZE_SQLS, "Static", "0 kB", nullptr},
        {IDOK, "Button", "OK", nullptr},
    };
    ExpectLooks(*sifteron, chooser, std::begin(rows), std::end(rows));
    for (const int id : {IDC_CHK_OPTIMIZED_LOG, IDC_CHK_FUNCTIONS, IDC_CHK_SQLS}) {
        EXPECT_TRUE(CheckedOf(GetDlgItem(chooser, id)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(chooser, id)));
    }
    EXPECT_EQ(RectInParent(GetDlgItem(chooser, IDC_LB_SIZE_LOG)).right -
                  RectInParent(GetDlgItem(chooser, IDC_LB_SIZE_LOG)).left, 89);
    for (const char* name : {"res_trace.log", "res_trace_funcs.log", "res_trace_SQLs.log"}) {
        // Each output is compared byte for byte with the expected results of the command line run
        // with its defaults, kept in a folder next to the data folder.
        EXPECT_EQ(ReadFileBytes(scratch_.Path(name)), ReadFileBytes(arguments.data + "\\..\\expected\\defaults\\" + name))
            << name << " differs from the command line's";
    }
    // The run's progress gives way to the environment again.
    EXPECT_TRUE(WaitFor([&] {
        return StatusText(sifteron->Process(), sifteron->Control(IDC_SB_STATUS), 1) == std::string("  ") + kEnvironment;
    }));

    // The close box opens nothing.
    PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(chooser); }));
    Sleep(500);
    EXPECT_TRUE(Opened().empty());

    // OK opens every file the run wrote, the optimized log first.
    chooser = StartRun(*sifteron);
    ASSERT_TRUE(chooser);
    // Return presses the default button, OK. The three files must come in the order Opened sorts
    // them, by creation time.
    PressKey(chooser, VK_RETURN);
    EXPECT_EQ(WaitForOpened(3),
              (std::vector<std::string>{output, scratch_.Path("res_trace_funcs.log"),
                                        scratch_.Path("res_trace_SQLs.log")}));

    // A run without the reports offers only the optimized log; unchecked
    // rows are not opened.
    ForgetOpened();
    // Both report options are unticked on the main window. Messages posted to one thread are
    // handled in order, so seeing the second box unticked means the first click has been handled
    // too.
    Click(sifteron->Control(IDC_CHK_FUNC_HIERARCHY));
    Click(sifteron->Control(IDC_CHK_SQL_EXTRA_INFO));
    WaitFor([&] { return !CheckedOf(sifteron->Control(IDC_CHK_SQL_EXTRA_INFO)); });
    chooser = StartRun(*sifteron);
    ASSERT_TRUE(chooser);
    // Rows for reports that this run did not write are unchecked and disabled.
    for (const int id : {IDC_CHK_FUNCTIONS, IDC_CHK_SQLS}) {
        EXPECT_FALSE(CheckedOf(GetDlgItem(chooser, id)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(chooser, id)));
    }
    EXPECT_EQ(TextOf(GetDlgItem(chooser, IDC_LB_SIZE_SQLS)), "0 kB");
    // With the only enabled row unticked, OK opens nothing.
    Click(GetDlgItem(chooser, IDC_CHK_OPTIMIZED_LOG));
    WaitFor([&] { return !CheckedOf(GetDlgItem(chooser, IDC_CHK_OPTIMIZED_LOG)); });
    Click(GetDlgItem(chooser, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(chooser); }));
    Sleep(500);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(Desktop, TheChooserShowsTheSizesOfALargerRun) {
    // The larger sample from the samples folder, so that every report has a size worth showing.
    const std::string trace = Trace("jdedebug.log", arguments.samples + "\\jdedebug.log");
    auto sifteron = Start();
    SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), trace);
    SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), scratch_.Path("res_jdedebug.log"));
    const HWND chooser = StartRun(*sifteron);
    ASSERT_TRUE(chooser);
    for (const int id : {IDC_LB_SIZE_LOG, IDC_LB_SIZE_BSFNS, IDC_LB_SIZE_SQLS})
        EXPECT_NE(TextOf(GetDlgItem(chooser, id)).find(" kB"), std::string::npos);
    // The size labels are right-aligned, hence DT_RIGHT in the font check.
    EXPECT_TRUE(DrawnWithFont(GetDlgItem(chooser, IDC_LB_SIZE_LOG), "MS Sans Serif", -11, FW_NORMAL, kWhite,
                              DT_RIGHT | DT_TOP | DT_SINGLELINE));
    // The form's colour around a white panel.
    const RECT client = ClientOnScreen(chooser);
    // The panel's rectangle is in the chooser's client coordinates and is added to the client's
    // screen origin before reading the pixel.
    const RECT panel = RectInParent(GetDlgItem(chooser, IDC_PN_FILES));
    EXPECT_EQ(ScreenPixel(client.left + 2, client.bottom - 2), kFormColour);
    EXPECT_EQ(ScreenPixel(client.left + panel.left + 4, client.top + panel.bottom - 4), kWhite);
    SaveShot(chooser, "results-chooser");
    PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(chooser); }));
}

// Opens the main window's system menu from the keyboard, as Alt+Space does,
// and waits for it.
HWND OpenSystemMenu(SifteronProcess& sifteron) {
    BringToFront(sifteron.MainWindow());
    // SC_KEYMENU with a blank opens the system menu as Alt+Space does, and "#32768" is the class
    // of the menu window. The result is null when no menu shows within 10 seconds.
    PostMessageA(sifteron.MainWindow(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
    return sifteron.WaitForWindow("#32768");
}

// Picks an item of the open system menu by counting up from its end, as a
// user does with the arrow keys: 1 is the last item. The menu posts its
// command as it closes; what the command changes shows a moment later.
void PickFromMenuEnd(HWND menu, int upPresses) {
    for (int i = 0; i < upPresses; ++i) PressKey(menu, VK_UP);
    PressKey(menu, VK_RETURN);
    // The menu must close after Return. What the command changes is then awaited by the caller.
    EXPECT_TRUE(WaitFor([menu] { return !IsWindowVisible(menu); })) << "the menu stays open";
}

// The positions count from the end of the menu, so items above them do not shift them.
constexpr int kMenuBuildRefFile = 1;
constexpr int kMenuHotSpotReport = 2;

TEST_F(Desktop, TheSystemMenuSwitchesTheHotSpotPageAndTheReferenceFile) {
    const std::string trace = Trace("trace.log");
    const std::string output = scratch_.Path("res_trace.log");
    const std::string page = scratch_.Path("res_trace_hotspots.html");
    {
        auto sifteron = Start();
        SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), trace);
        SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), output);

        // Picking the hot-spot item switches the page on, as the chooser's checked fourth row then
        // shows.
        PickFromMenuEnd(OpenSystemMenu(*sifteron), kMenuHotSpotReport);
        if (!arguments.shots.empty()) {
            // The menu with its new items, the hot-spot page checked.
            const HWND menu = OpenSystemMenu(*sifteron);
            ASSERT_TRUE(menu);
            RECT window;
            RECT items;
            GetWindowRect(sifteron->MainWindow(), &window);
            GetWindowRect(menu, &items);
            // The screenshot covers the main window and the menu, cut to 40 pixels beyond the
            // menu's right and bottom edges.
            RECT both;
            UnionRect(&both, &window, &items);
            both.right = std::min(both.right, items.right + 40);
            both.bottom = std::min(both.bottom, items.bottom + 40);
            SaveScreenPicture({both}, 1, arguments.shots + "\\system-menu.bmp");
            PressKey(menu, VK_ESCAPE);
            PressKey(menu, VK_ESCAPE);
            EXPECT_TRUE(WaitFor([menu] { return !IsWindowVisible(menu); }));
        }

        // A fourth row for the page; the dialog grows by one line.
        HWND chooser = StartRun(*sifteron);
        ASSERT_TRUE(chooser);
        // One row adds 28 pixels to the 161, and OK keeps 8 pixels below it: 161 + 28 - 8 = 181.
        EXPECT_EQ(ClientRectOf(chooser).bottom, 161 + 28);
        const ControlLook rows[] = {
            {IDC_CHK_OPTIMIZED_LOG, "Button", "Optimized log", "Check to open the output log"},
            {IDC_CHK_FUNCTIONS, "Button", "Analysis of BSFNs", "Check to open the BSFN analysis log"},
            {IDC_CHK_SQLS, "Button", "Analysis of SQLs", "Check to open the SQL analysis log"},
            {IDC_CHK_HOT_SPOTS, "Button", "Hot-spot report", "Check to open the hot-spot page in the browser"},
            {IDOK, "Button", "OK", nullptr},
        };
        ExpectLooks(*sifteron, chooser, std::begin(rows), std::end(rows));
        const HWND pageRow = GetDlgItem(chooser, IDC_CHK_HOT_SPOTS);
        EXPECT_TRUE(IsWindowVisible(pageRow));
        EXPECT_TRUE(CheckedOf(pageRow));
        EXPECT_NE(TextOf(GetDlgItem(chooser, IDC_LB_SIZE_HOT_SPOTS)).find(" kB"), std::string::npos);
        const RECT okButton = RectInParent(GetDlgItem(chooser, IDOK));
        EXPECT_EQ(okButton.bottom, 161 + 28 - 8);
        EXPECT_GT(okButton.top, RectInParent(GetDlgItem(chooser, IDC_PN_FILES)).bottom);
        SaveShot(chooser, "results-chooser-hotspots");

        // OK opens the text files, then the page in the browser as a file address.
        PressKey(chooser, VK_RETURN);
        // Three text files and the page make four entries, with the page last.
        const std::vector<std::string> opened = WaitForOpened(4);
        ASSERT_EQ(opened.size(), 4u);
        EXPECT_EQ(opened[2], scratch_.Path("res_trace_SQLs.log"));
        std::string address = "file:///" + page;
        std::replace(address.begin(), address.end(), '\\', '/');
        EXPECT_EQ(opened[3], address);
        EXPECT_NE(ReadFileBytes(page).find("<html"), std::string::npos);

        // The reference file, whose check box the window hides.
        EXPECT_FALSE(CheckedOf(sifteron->Control(IDC_CHK_BUILD_REF_FILE)));
        // The check box is hidden, so the menu is the only way the user can tick it.
        PickFromMenuEnd(OpenSystemMenu(*sifteron), kMenuBuildRefFile);
        EXPECT_TRUE(WaitFor([&] { return CheckedOf(sifteron->Control(IDC_CHK_BUILD_REF_FILE)); }));
        EXPECT_FALSE(IsWindowVisible(sifteron->Control(IDC_CHK_BUILD_REF_FILE)));
        chooser = StartRun(*sifteron);
        ASSERT_TRUE(chooser);
        PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(chooser); }));
        EXPECT_EQ(ReadFileBytes(scratch_.Path("res_trace.lor")).size() % 8, 1000 % 8) << "no reference file";
        ASSERT_TRUE(sifteron->Close());
    }
    // The program has closed at the end of the block above, so the file holds what the close
    // wrote.
    EXPECT_NE(Ini().find("BuildRefFile=1\r\n"), std::string::npos);
    // HotSpotsReport=1 followed directly by the next section header shows that the key is the last
    // one in EXTRA.
    EXPECT_NE(Ini().find("HotSpotsReport=1\r\n[TRAYBAR]"), std::string::npos) << "last in EXTRA\n" << Ini();

    // The next start reads both; switched off, the page's row goes and the
    // chooser is as it always was.
    auto again = Start();
    // The second start reads BuildRefFile. Picking the hot-spot item again then switches the page
    // off.
    EXPECT_TRUE(WaitFor([&] { return CheckedOf(again->Control(IDC_CHK_BUILD_REF_FILE)); }));
    SetTextOf(again->Control(IDC_ED_INPUT_FILE), trace);
    SetTextOf(again->Control(IDC_ED_OUTPUT_FILE), output);
    PickFromMenuEnd(OpenSystemMenu(*again), kMenuHotSpotReport);
    const HWND chooser = StartRun(*again);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(ClientRectOf(chooser).bottom, 161);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(chooser, IDC_CHK_HOT_SPOTS)));
    // Without the fourth row, OK keeps its 8 pixels above the bottom: 161 - 8 = 153.
    EXPECT_EQ(RectInParent(GetDlgItem(chooser, IDOK)).bottom, 161 - 8);
    PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(chooser); }));
    ASSERT_TRUE(again->Close());
    // Switched off, the key is still written, as 0.
    EXPECT_NE(Ini().find("HotSpotsReport=0\r\n"), std::string::npos) << "the file held the key";
}

TEST_F(Desktop, RunFailuresShowTheirBoxes) {
    auto sifteron = Start();
    const struct {
        std::string input;
        std::string output;
        const char* caption;
        const char* text;
    } cases[] = {
        {scratch_.Path("missing.log"), scratch_.Path("out.log"), "Error", "Cannot open input file"},
        {Trace(), scratch_.Path("no such folder\\out.log"), "Errior", "Cannot open output file"},
    };
    for (const auto& c : cases) {
        SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), c.input);
        SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), c.output);
        Click(sifteron->Control(IDC_BT_OPTIMIZATION));
        const HWND box = sifteron->WaitForMessageBox(c.caption);
        ASSERT_TRUE(box) << c.text;
        EXPECT_EQ(MessageBoxText(box), c.text);
        EXPECT_EQ(MessageBoxIcon(box), BoxIcon::Warning) << c.text;
        EXPECT_EQ(GetWindow(box, GW_OWNER), sifteron->MainWindow());
        Answer(box, IDOK);
        ASSERT_TRUE(WaitFor([&] { return !sifteron->HasMessageBox(); }));
        // The class is looked up twice; && keeps IsWindowVisible from running when no chooser
        // exists.
        EXPECT_FALSE(sifteron->FindWindowOf(SIFTERON_WHAT_FILES_OPEN_CLASS) &&
                     IsWindowVisible(sifteron->FindWindowOf(SIFTERON_WHAT_FILES_OPEN_CLASS)))
            << "no chooser after " << c.text;
    }
}

// --- the Additional Settings dialog ---------------------------------------------

const ControlLook kExtraControls[] = {
    {IDC_GB_FUNCTIONS, "Button", " Functions extra info ", nullptr},
    {IDC_LB_FUNCTIONS_NOTE, "Static", "These settings are related to special export of functions' list", nullptr},
    {IDC_ED_FUNC_EXTRA_NAME + IDC_ROW_LABEL_OFFSET, "Static", "Filename additional text:", nullptr},
    {IDC_ED_FUNC_EXTRA_NAME, "Edit", "_funcs", "This tex will be added to filename"},
    {IDC_CHK_EXPORT_ALL_CALLS + IDC_ROW_LABEL_OFFSET, "Static", "Export all calls:", nullptr},
    {IDC_CHK_EXPORT_ALL_CALLS, "Button", "", "Each call of a function will be separately exported"},
    {IDC_CHK_EXPORT_SUMMARY + IDC_ROW_LABEL_OFFSET, "Static", "Export (summary):", nullptr},
    {IDC_CHK_EXPORT_SUMMARY, "Button", "", "Summary information for each function will be exported"},
    {IDC_CHK_EXPORT_CALL_FROM + IDC_ROW_LABEL_OFFSET, "Static", "Export list of calling funcs:", nullptr},
    {IDC_CHK_EXPORT_CALL_FROM, "Button", "", "For each function a list all callers will be exported"},
    {IDC_CHK_EXPORT_CALLED_FUNCS + IDC_ROW_LABEL_OFFSET, "Static", "Export list of called funcs:", nullptr},
    {IDC_CHK_EXPORT_CALLED_FUNCS, "Button", "", "For each function a list of called subfunctions will be exported"},
    {IDC_CHK_SUPPRESS_FAST + IDC_ROW_LABEL_OFFSET, "Static", "Only funcs with bad performance:", nullptr},
    {IDC_CHK_SUPPRESS_FAST, "Button", "", "Only functions impacting performance will be exported"},
    {IDC_GB_SQLS, "Button", " SQL Statements extra info ", nullptr},
    {IDC_LB_SQLS_NOTE, "Static", "These settings are related to special export of SQLs list", nullptr},
    {IDC_ED_SQL_EXTRA_NAME + IDC_ROW_LABEL_OFFSET, "Static", "Filename additional text:", nullptr},
    {IDC_ED_SQL_EXTRA_NAME, "Edit", "_SQLs", "This tex will be added to filename"},
    {IDC_CHK_SQL_IGNORE_SYSTEM + IDC_ROW_LABEL_OFFSET, "Static", "Ignore system tables (F9*+F009*):", nullptr},
    {IDC_CHK_SQL_IGNORE_SYSTEM, "Button", "", "Do not export SQL statements for system tables"},
    {IDC_CHK_SQL_BAD_PERFORMANCE + IDC_ROW_LABEL_OFFSET, "Static", "Only SQLs with bad performance:", nullptr},
    {IDC_CHK_SQL_BAD_PERFORMANCE, "Button", "", "Export only SQL statements impacting performance"},
    {IDC_CHK_SQL_DETAIL_STATEMENTS + IDC_ROW_LABEL_OFFSET, "Static", "Generate detail statements:", nullptr},
    {IDC_CHK_SQL_DETAIL_STATEMENTS, "Button", "", "Check to generate more detail info about each SQL statement"},
    {IDC_CHK_SQL_SHOW_CALLERS + IDC_ROW_LABEL_OFFSET, "Static", "Export calling function list:", nullptr},
    {IDC_CHK_SQL_SHOW_CALLERS, "Button", "", "For each SQL statement expot list of function executing it"},
    {IDC_CHK_SQL_EXPORT_FOUND_RECS + IDC_ROW_LABEL_OFFSET, "Static", "Export found / not found records:", nullptr},
    {IDC_CHK_SQL_EXPORT_FOUND_RECS, "Button", "", "Export number of SQL statements that found/not found a record"},
    {IDC_GB_OTHER, "Button", " Other settings ", nullptr},
    {IDC_CHK_DISPLAY_ENV + IDC_ROW_LABEL_OFFSET, "Static", "Display current environment in tray bar:", nullptr},
    {IDC_CHK_DISPLAY_ENV, "Button", "", "Check to displa current environment in tray bar"},
    {IDC_BT_EXTRA_HELP, "Button", "", "Online help"},
    {IDOK, "Button", "OK", nullptr},
    {IDCANCEL, "Button", "Cancel", nullptr},
};

HWND OpenAdditionalSettings(SifteronProcess& sifteron) {
    Click(sifteron.Control(IDC_BT_MORE_SETTINGS));
    // The dialog already exists, hidden, from the start; the click shows it, and the wait finds it
    // by class and caption.
    return sifteron.WaitForWindow(SIFTERON_EXTRA_SETTINGS_CLASS, "Additional Settings");
}

TEST_F(Desktop, AdditionalSettingsSizesCaptionsHintsAndTabOrder) {
    auto sifteron = Start();
    const HWND dialog = OpenAdditionalSettings(*sifteron);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), sifteron->MainWindow());
    // A disabled main window shows that the dialog is modal.
    EXPECT_FALSE(IsWindowEnabled(sifteron->MainWindow())) << "modal";
    const RECT client = ClientRectOf(dialog);
    EXPECT_EQ(client.right, 639);
    EXPECT_EQ(client.bottom, 290);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_FALSE(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << "no title-bar buttons";
    RECT window;
    GetWindowRect(dialog, &window);
    // Centred means left plus right equals the screen width, within 1 pixel for odd sizes: on a
    // 1024-pixel screen, a window from 190 to 834 sums to 1024.
    EXPECT_LE(std::abs(window.left + window.right - GetSystemMetrics(SM_CXSCREEN)), 1) << "centred";
    EXPECT_LE(std::abs(window.top + window.bottom - GetSystemMetrics(SM_CYSCREEN)), 1) << "centred";

    ExpectLooks(*sifteron, dialog, std::begin(kExtraControls), std::end(kExtraControls));
    const struct {
        int id;
        RECT rect;
    } boxes[] = {
        {IDC_GB_FUNCTIONS, {8, 8, 313, 217}},
        {IDC_GB_SQLS, {328, 8, 633, 217}},
        {IDC_GB_OTHER, {8, 224, 313, 281}},
    };
    for (const auto& box : boxes) {
        const RECT rect = RectInParent(GetDlgItem(dialog, box.id));
        // EqualRect demands all four edges, which are printed on failure.
        EXPECT_TRUE(EqualRect(&rect, &box.rect)) << box.id << ": " << rect.left << "," << rect.top << " "
                                                 << rect.right << "," << rect.bottom;
    }
    const struct {
        int id;
        int width;
        int height;  // 0: not fixed
    } sizes[] = {{IDC_BT_EXTRA_HELP, 25, 25},
                 {IDOK, 75, 25},
                 {IDCANCEL, 75, 25},
                 {IDC_ED_FUNC_EXTRA_NAME, 73, 0},
                 {IDC_ED_SQL_EXTRA_NAME, 73, 0}};
    for (const auto& size : sizes) {
        const RECT rect = RectInParent(GetDlgItem(dialog, size.id));
        EXPECT_EQ(rect.right - rect.left, size.width) << size.id;
        if (size.height) {
            EXPECT_EQ(rect.bottom - rect.top, size.height) << size.id;
        }
    }
    // Help, OK and Cancel from left to right at the bottom right.
    const RECT help = RectInParent(GetDlgItem(dialog, IDC_BT_EXTRA_HELP));
    const RECT ok = RectInParent(GetDlgItem(dialog, IDOK));
    const RECT cancel = RectInParent(GetDlgItem(dialog, IDCANCEL));
    // The three buttons run from left to right without overlap and lie inside the 639 by 290
    // client area.
    EXPECT_TRUE(help.right <= ok.left && ok.right <= cancel.left && cancel.right <= 639 && cancel.bottom <= 290);
    EXPECT_GT(help.left, 313) << "right of the groups above";
    EXPECT_EQ(ScreenPixel(ClientOnScreen(dialog).left + 2, ClientOnScreen(dialog).top + 2), kFormColour);
    EXPECT_TRUE(DrawnWithFont(GetDlgItem(dialog, IDC_CHK_SQL_DETAIL_STATEMENTS + IDC_ROW_LABEL_OFFSET),
                              "MS Sans Serif", -11, FW_NORMAL, kWhite));
    // The check boxes carry no caption: their labels stand to the left.
    const RECT label = RectInParent(GetDlgItem(dialog, IDC_CHK_EXPORT_ALL_CALLS + IDC_ROW_LABEL_OFFSET));
    // The label's right edge lies left of its check box, which carries no caption of its own.
    EXPECT_LT(label.right, RectInParent(GetDlgItem(dialog, IDC_CHK_EXPORT_ALL_CALLS)).left);
    SaveShot(dialog, "additional-settings");

    // Tab goes through the rows group by group, then the buttons.
    const HWND first = GetDlgItem(dialog, IDC_ED_FUNC_EXTRA_NAME);
    // The first field has the focus as soon as the dialog opens.
    EXPECT_EQ(FocusOf(dialog), first);
    std::vector<int> order;
    for (const HWND control : TabCycle(first, false)) order.push_back(GetDlgCtrlID(control));
    // The Tab order goes through the function rows, then the SQL rows, then the other group, and
    // ends with the three buttons.
    EXPECT_EQ(order, (std::vector<int>{IDC_ED_FUNC_EXTRA_NAME, IDC_CHK_EXPORT_ALL_CALLS, IDC_CHK_EXPORT_SUMMARY,
                                       IDC_CHK_EXPORT_CALL_FROM, IDC_CHK_EXPORT_CALLED_FUNCS, IDC_CHK_SUPPRESS_FAST,
                                       IDC_ED_SQL_EXTRA_NAME, IDC_CHK_SQL_IGNORE_SYSTEM, IDC_CHK_SQL_BAD_PERFORMANCE,
                                       IDC_CHK_SQL_DETAIL_STATEMENTS, IDC_CHK_SQL_SHOW_CALLERS,
                                       IDC_CHK_SQL_EXPORT_FOUND_RECS, IDC_CHK_DISPLAY_ENV, IDC_BT_EXTRA_HELP, IDOK,
                                       IDCANCEL}));

    // Esc cancels.
    PressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));
    // Closing the modal dialog enables the main window again.
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(sifteron->MainWindow()); }));
}

TEST_F(Desktop, AdditionalSettingsEnablingRulesAndWhatOkKeeps) {
    auto sifteron = Start();
    HWND dialog = OpenAdditionalSettings(*sifteron);
    ASSERT_TRUE(dialog);
    const auto item = [&](int id) { return GetDlgItem(dialog, id); };
    const HWND ok = item(IDOK);
    // The dialog is only hidden between openings, so the handles taken here stay valid after it is
    // opened again.
    const HWND funcText = item(IDC_ED_FUNC_EXTRA_NAME);

    // Cancel drops every change.
    SetTextOf(funcText, "_changed");
    Click(item(IDC_CHK_EXPORT_ALL_CALLS));
    WaitFor([&] { return CheckedOf(item(IDC_CHK_EXPORT_ALL_CALLS)); });
    Click(item(IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));
    dialog = OpenAdditionalSettings(*sifteron);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(TextOf(funcText), "_funcs");
    EXPECT_FALSE(CheckedOf(item(IDC_CHK_EXPORT_ALL_CALLS)));

    // OK is enabled only when the function text holds something besides blanks: "" and "   "
    // disable it, while " _f " enables it.
    for (const auto& [text, enabled] : {std::pair<const char*, bool>{"", false},
                                        {"   ", false},
                                        {" _f ", true}}) {
        SetTextOf(funcText, text);
        EXPECT_TRUE(WaitFor([&] { return (IsWindowEnabled(ok) != FALSE) == enabled; })) << "'" << text << "'";
    }
    SetTextOf(item(IDC_ED_SQL_EXTRA_NAME), "");
    // The SQL text has no such rule: an empty SQL text leaves OK enabled.
    EXPECT_TRUE(IsWindowEnabled(ok)) << "an empty SQL text can be confirmed";

    // Unticking the summary disables the three options that depend on it, while they keep their
    // ticks.
    Click(item(IDC_CHK_EXPORT_SUMMARY));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(item(IDC_CHK_EXPORT_CALL_FROM)); }));
    for (const int id : {IDC_CHK_EXPORT_CALL_FROM, IDC_CHK_EXPORT_CALLED_FUNCS, IDC_CHK_SUPPRESS_FAST})
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    EXPECT_TRUE(CheckedOf(item(IDC_CHK_EXPORT_CALL_FROM))) << "disabled keeps its tick";
    Click(item(IDC_CHK_SQL_DETAIL_STATEMENTS));
    Click(item(IDC_CHK_DISPLAY_ENV));
    WaitFor([&] { return !CheckedOf(item(IDC_CHK_DISPLAY_ENV)); });
    // Return presses OK and keeps the detail-statement tick and the cleared tray display.
    PressKey(dialog, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));

    // A run names its SQL report with the default, which becomes the setting.
    const std::string trace = Trace();
    SetTextOf(sifteron->Control(IDC_ED_INPUT_FILE), trace);
    SetTextOf(sifteron->Control(IDC_ED_OUTPUT_FILE), scratch_.Path("out.log"));
    const HWND chooser = StartRun(*sifteron);
    ASSERT_TRUE(chooser);
    PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitFor([&] { return !IsWindowVisible(chooser); });
    // The function text is used with its blanks as typed: "out" + " _f " + ".log" gives "out _f
    // .log".
    EXPECT_TRUE(std::filesystem::exists(scratch_.Path("out _f .log"))) << "the text as typed, blanks and all";
    EXPECT_TRUE(std::filesystem::exists(scratch_.Path("out_SQLs.log")));

    ASSERT_TRUE(sifteron->Close());
    const std::string ini = Ini();
    // These lines come from the close that follows OK and the run.
    for (const char* line : {"FuncAddText= _f \r\n", "SQLsAddText=_SQLs\r\n", "ExportFuncSummary=0\r\n",
                             "ExportCallFrom=1\r\n", "SQL_DetailStatements=1\r\n", "ShowEnvironment=0\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "in\n" << ini;
}

// --- the settings file, minimising -------------------------------------------------

TEST_F(Desktop, CloseWritesAll24KeysAndTheNextStartReadsThem) {
    {
        auto sifteron = Start();
        Click(sifteron->Control(IDC_CHK_EXCLUDE_TIME));
        WaitFor([&] { return CheckedOf(sifteron->Control(IDC_CHK_EXCLUDE_TIME)); });
        // The window is moved to 300,150 without a size or z-order change, so the close saves
        // X=300 and Y=150.
        SetWindowPos(sifteron->MainWindow(), nullptr, 300, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_TRUE(sifteron->Close());
    }
    std::vector<std::string> keys;
    std::istringstream lines(Ini());
    std::string line;
    while (std::getline(lines, line)) {
        // Every line must end in CR; the first line that does not stops the test.
        ASSERT_FALSE(line.empty() || line.back() != '\r') << "CR LF line ends";
        line.pop_back();
        // The key is the text before '='. A section header has no '=' and stays whole.
        keys.push_back(line.substr(0, line.find('=')));
    }
    // 24 keys under four section headers make 28 lines, in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "[GENERAL]", "SourcePath", "DestinationPath", "X", "Y", "[OPTIMIZE]", "ExcludeNonsence",
                        "ExcludeDumping", "ExcludeTime", "ExcludeModule", "BuildRefFile", "FunctionHierarchy",
                        "SQLList", "[EXTRA]", "FuncAddText", "SQLsAddText", "ExportAllFuncCalls",
                        "ExportFuncSummary", "ExportCallFrom", "ExportCalledFuncs", "SuppressFastFunctions",
                        "SQL_IgnoreSystemTables", "SQL_SuppressFast", "SQL_DetailStatements",
                        "SQL_ShowCallFuncsList", "SQL_ShowNumOfRecs", "[TRAYBAR]", "ShowEnvironment"}));
    EXPECT_NE(Ini().find("ExcludeTime=1\r\n"), std::string::npos);
    EXPECT_NE(Ini().find("X=300\r\nY=150\r\n"), std::string::npos);

    auto again = Start();
    EXPECT_TRUE(WaitFor([&] {
        RECT window;
        GetWindowRect(again->MainWindow(), &window);
        // The second start puts the window back at the saved position.
        return window.left == 300 && window.top == 150;
    })) << "the saved position";
    EXPECT_TRUE(CheckedOf(again->Control(IDC_CHK_EXCLUDE_TIME)));
}

TEST_F(Desktop, ASettingsFileThatCannotBeWrittenShowsTheErrorAndTheWindowCloses) {
    CreateDirectoryA(DesktopEnvironment::SettingsFolder().c_str(), nullptr);
    const std::string ini = DesktopEnvironment::SettingsFolder() + "Sifteron.ini";
    WriteFileBytes(ini, "[OPTIMIZE]\r\nExcludeNonsence=1\r\n");
    // A read-only settings file cannot be written when the program closes.
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    auto sifteron = Start();
    PostMessageA(sifteron->MainWindow(), WM_CLOSE, 0, 0);
    // The error box carries the application's title, environment included, as its caption.
    const HWND box = sifteron->WaitForMessageBox(kTitle);
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), "Unable to write to " + ini);
    EXPECT_EQ(MessageBoxIcon(box), BoxIcon::Error);
    EXPECT_EQ(GetWindow(box, GW_OWNER), sifteron->MainWindow());
    Answer(box, IDOK);
    // After OK the process ends on its own within 10 seconds.
    EXPECT_EQ(WaitForSingleObject(sifteron->Process(), 10000), WAIT_OBJECT_0) << "the close goes on";
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(ini), "[OPTIMIZE]\r\nExcludeNonsence=1\r\n") << "the file keeps its content";
}

TEST_F(Desktop, MinimisedWithoutTrayIconTheTaskbarButtonStays) {
    // An empty environment gives the tray nothing to show, so there is no icon.
    WriteFileBytes(JdeIniPath(), JdeIniText("FILE", clientTrace_, ""));
    auto sifteron = Start();
    const HWND main = sifteron->MainWindow();
    const HWND application = sifteron->FindWindowOf(SIFTERON_APPLICATION_CLASS);
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // The main window hides. The application window goes iconic but stays visible, so its taskbar
    // button remains.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); })) << "the main window goes with the application";
    EXPECT_TRUE(IsIconic(application));
    EXPECT_TRUE(IsWindowVisible(application)) << "no tray icon: the taskbar button is the way back";

    // The taskbar button brings it back.
    PostMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(main); }));
    EXPECT_FALSE(IsIconic(application));

    // So does a double click on the tray icon.
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main); }));
    // The tray message is posted straight to the main window, with the mouse message in lParam as
    // a tray icon's callback carries it, so a double click is tested even without an icon.
    PostMessageA(main, SIFTERON_TRAY_MESSAGE, 1, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(main); }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }));
}

// --- the client's debug switch, its trace and its environment ------------------

bool ShowsOn(SifteronProcess& sifteron) {
    // On means the On button is checked and Off is not; ShowsOff tests the reverse. A half-updated
    // pair satisfies neither.
    return CheckedOf(sifteron.Control(IDC_RB_DEBUGGING_ON)) && !CheckedOf(sifteron.Control(IDC_RB_DEBUGGING_OFF));
}

bool ShowsOff(SifteronProcess& sifteron) {
    return CheckedOf(sifteron.Control(IDC_RB_DEBUGGING_OFF)) && !CheckedOf(sifteron.Control(IDC_RB_DEBUGGING_ON));
}

// Two ticks and a little.
constexpr auto kTwoTicks = std::chrono::milliseconds(2300);

FILETIME LastWritten(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A missing file leaves the zeroed FILETIME.
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// No message box comes within a second and a half.
bool NoMessageBoxComes(SifteronProcess& sifteron) {
    // Costs the full 1.5 seconds whenever no box comes.
    return !WaitFor([&] { return sifteron.HasMessageBox(); }, std::chrono::milliseconds(1500));
}

// The text must match the program's message byte for byte.
constexpr char kTakesEffect[] = "This change will take effect after EntepriseOne restarts";
// The LEVEL value that On writes in place of whatever the user had.
constexpr char kLevels[] =
    "BSFN,EVENTS,SF_CONTROL,SF_GRID,SF_PARENT_CHILD,SF_GENERAL,SF_MESSAGING,SF_WORKFLOW,SF_WORKFLOW_ADMIN,"
    "SF_MEDIA_OBJ";

// A box of the main window's with that caption, text and icon, answered
// with OK; no other box follows it.
void AnswerTheOneBox(SifteronProcess& sifteron, const std::string& caption, const std::string& text, BoxIcon icon) {
    const HWND box = sifteron.WaitForMessageBox(caption.c_str());
    // Fatal failures end this helper only, not the calling test.
    ASSERT_TRUE(box) << "no box '" << caption << "'";
    EXPECT_EQ(MessageBoxText(box), text);
    EXPECT_EQ(MessageBoxIcon(box), icon) << text;
    EXPECT_EQ(GetWindow(box, GW_OWNER), sifteron.MainWindow());
    Answer(box, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !sifteron.HasMessageBox(); }));
    // A second box following the first would fail this check.
    EXPECT_TRUE(NoMessageBoxComes(sifteron)) << "another box after " << text;
}

// Clicks a switch button and answers the information message that follows.
void SwitchAndConfirm(SifteronProcess& sifteron, int button) {
    Click(sifteron.Control(button));
    AnswerTheOneBox(sifteron, "Sifteron", kTakesEffect, BoxIcon::Information);
}

TEST_F(Desktop, TheDebugSwitchShowsJdeIniAndWritesItOnlyWhenClicked) {
    WriteFileBytes(JdeIniPath(), JdeIniText("NONE", clientTrace_));
    auto sifteron = Start();
    EXPECT_TRUE(ShowsOff(*sifteron));

    // Another program's edits show within two ticks; the ticks write nothing,
    // though their selections run the buttons' handlers.
    for (const char* output : {"BOTH", "File", "FILE", "NONE"}) {
        const std::string text = JdeIniText(output, clientTrace_);
        WriteFileBytes(JdeIniPath(), text);
        const FILETIME written = LastWritten(JdeIniPath());
        // Only "BOTH" and "FILE" count as on, so the mixed-case "File" must show Off.
        const bool on = std::string(output) == "BOTH" || std::string(output) == "FILE";
        EXPECT_TRUE(WaitFor([&] { return on ? ShowsOn(*sifteron) : ShowsOff(*sifteron); }, kTwoTicks)) << output;
        EXPECT_EQ(ReadFileBytes(JdeIniPath()), text) << output;
        const FILETIME now = LastWritten(JdeIniPath());
        // The write time is taken straight after the test's own write, so an unchanged time shows
        // that no tick wrote the file.
        EXPECT_EQ(CompareFileTime(&now, &written), 0) << "the periodic update wrote jde.ini";
    }
    EXPECT_TRUE(NoMessageBoxComes(*sifteron));

    // Clicking the button that is selected already changes nothing.
    Click(sifteron->Control(IDC_RB_DEBUGGING_OFF));
    EXPECT_TRUE(NoMessageBoxComes(*sifteron));

    // On writes Output and LEVEL; every other byte stays. While its message
    // is open no tick runs: an edit meanwhile shows only after it.
    Click(sifteron->Control(IDC_RB_DEBUGGING_ON));
    const HWND box = sifteron->WaitForMessageBox("Sifteron");
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), kTakesEffect);
    // The file is already rewritten while the box is still open: Output=FILE and LEVEL set to
    // kLevels, everything else unchanged.
    EXPECT_EQ(ReadFileBytes(JdeIniPath()), JdeIniText("FILE", clientTrace_, kEnvironment, kLevels));
    WriteFileBytes(JdeIniPath(), JdeIniText("NONE", clientTrace_, kEnvironment, kLevels));
    // With the box open and the edit to NONE waiting, the window must still show On after two
    // ticks.
    Sleep(2300);
    EXPECT_TRUE(ShowsOn(*sifteron)) << "a tick ran while the message was open";
    Answer(box, IDOK);
    // After OK the ticks run again and show the edit.
    EXPECT_TRUE(WaitFor([&] { return ShowsOff(*sifteron); }, kTwoTicks)) << "the timer did not start again";
    EXPECT_TRUE(NoMessageBoxComes(*sifteron)) << "one message for one switch";

    // Off writes Output alone, LEVEL stays as the user set it.
    WriteFileBytes(JdeIniPath(), JdeIniText("BOTH", clientTrace_, kEnvironment, "BSFN"));
    ASSERT_TRUE(WaitFor([&] { return ShowsOn(*sifteron); }, kTwoTicks));
    SwitchAndConfirm(*sifteron, IDC_RB_DEBUGGING_OFF);
    EXPECT_EQ(ReadFileBytes(JdeIniPath()), JdeIniText("NONE", clientTrace_, kEnvironment, "BSFN"));

    // A jde.ini that cannot be written: the error in the application's box,
    // no information message, the file as it was, and the ticks go on.
    const std::string readOnly = JdeIniText("NONE", clientTrace_);
    WriteFileBytes(JdeIniPath(), readOnly);
    SetFileAttributesA(JdeIniPath().c_str(), FILE_ATTRIBUTE_READONLY);
    Click(sifteron->Control(IDC_RB_DEBUGGING_ON));
    AnswerTheOneBox(*sifteron, kTitle, "Unable to write to " + JdeIniPath(), BoxIcon::Error);
    EXPECT_EQ(ReadFileBytes(JdeIniPath()), readOnly);
    EXPECT_TRUE(WaitFor([&] { return ShowsOff(*sifteron); }, kTwoTicks)) << "the ticks go on";
    // Cleared so the steps below can delete and rewrite the file.
    SetFileAttributesA(JdeIniPath().c_str(), FILE_ATTRIBUTE_NORMAL);

    // No jde.ini: Off; On creates it with its DEBUG section.
    DeleteFileA(JdeIniPath().c_str());
    // The file is written and then deleted, so the window first shows On and then Off for the
    // missing file.
    WriteFileBytes(JdeIniPath(), JdeIniText("FILE", clientTrace_));
    ASSERT_TRUE(WaitFor([&] { return ShowsOn(*sifteron); }, kTwoTicks));
    DeleteFileA(JdeIniPath().c_str());
    ASSERT_TRUE(WaitFor([&] { return ShowsOff(*sifteron); }, kTwoTicks));
    SwitchAndConfirm(*sifteron, IDC_RB_DEBUGGING_ON);
    // A jde.ini created from nothing holds just the DEBUG section with two keys.
    EXPECT_EQ(ReadFileBytes(JdeIniPath()), std::string("[DEBUG]\r\nOutput=FILE\r\nLEVEL=") + kLevels + "\r\n");
}

// The command line's debug verbs, run as the administrator would, without
// naming jde.ini: its exit status and what it printed.
std::pair<DWORD, std::string> RunDebugVerb(const std::string& verb, const std::string& outputFile) {
    // Inheritable, so the child gets the file as both its standard output and standard error.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string command = "\"" + arguments.cli + "\" debug " + verb;
    PROCESS_INFORMATION info{};
    // 99 remains when the process cannot be started. If it outlives the 30-second wait,
    // GetExitCodeProcess reports STILL_ACTIVE instead.
    DWORD status = 99;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &info)) {
        WaitForSingleObject(info.hProcess, 30000);
        GetExitCodeProcess(info.hProcess, &status);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // The file is closed only after the child has ended, and then read whole.
    CloseHandle(output);
    return {status, ReadFileBytes(outputFile)};
}

TEST_F(Desktop, TheCommandLineSwitchesTheJdeIniTheWindowShows) {
    auto sifteron = Start();
    ASSERT_TRUE(ShowsOn(*sifteron));
    const std::string printed = scratch_.Path("printed.txt");

    auto [status, text] = RunDebugVerb("off", printed);
    EXPECT_EQ(status, 0u) << text;
    EXPECT_NE(text.find(kTakesEffect), std::string::npos) << text;
    // The window follows the command line's change at its next tick.
    EXPECT_TRUE(WaitFor([&] { return ShowsOff(*sifteron); }, kTwoTicks));

    SwitchAndConfirm(*sifteron, IDC_RB_DEBUGGING_ON);
    std::tie(status, text) = RunDebugVerb("status", printed);
    EXPECT_EQ(status, 0u) << text;
    // The status output names jde.ini, the trace with its size label, and the environment.
    for (const std::string& line : {std::string("Debugging:    on"), "jde.ini:      " + JdeIniPath(),
                                   "jdedebug.log: " + clientTrace_ + ", " + kTraceSize,
                                   std::string("Environment:  ") + kEnvironment})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    std::tie(status, text) = RunDebugVerb("erase", printed);
    EXPECT_EQ(status, 0u) << text;
    // After erase, the window's size label reads 0 MB at its next tick.
    EXPECT_TRUE(WaitFor([&] { return TextOf(sifteron->Control(IDC_LB_JDE_DEBUG_SIZE)) == "0 MB"; }, kTwoTicks));
}

LONGLONG FileLength(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // -1 for a missing file tells it apart from an empty one.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The client's file dialog: a file name typed into it and Open pressed.
void PickInDialog(HWND dialog, const std::string& path) {
    // The file name field of the dialog (its combo box in the newer dialogs).
    HWND field = GetDlgItem(dialog, 0x47C);
    if (!field) field = GetDlgItem(dialog, 0x480);
    SetTextOf(field, path);
    // IDOK acts as the dialog's Open button.
    Answer(dialog, IDOK);
}

TEST_F(Desktop, TheTraceIsMeasuredEmptiedWhileHeldOpenAndOpened) {
    auto sifteron = Start();
    const HWND erase = sifteron->Control(IDC_BT_ERASE_JDE_DEBUG_LOG);
    const HWND open = sifteron->Control(IDC_BT_OPEN_DEBUG_LOG);
    const HWND size = sifteron->Control(IDC_LB_JDE_DEBUG_SIZE);
    EXPECT_EQ(TextOf(size), kTraceSize);
    EXPECT_TRUE(IsWindowEnabled(erase) && IsWindowEnabled(open));

    // The client holds its trace open and lets others read and write it:
    // Erase empties it all the same, without a question.
    HANDLE held = CreateFileA(clientTrace_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Click(erase);
    EXPECT_TRUE(WaitFor([&] { return FileLength(clientTrace_) == 0; }));
    EXPECT_TRUE(WaitFor([&] { return TextOf(size) == "0 MB"; }, kTwoTicks));
    EXPECT_TRUE(NoMessageBoxComes(*sifteron));
    CloseHandle(held);

    // Held by a program that lets nobody write it: the warning, the file kept.
    WriteFileBytes(clientTrace_, std::string(5000, 'x'));
    // Without write sharing, Erase fails: the warning box comes and the 5000 bytes stay.
    held = CreateFileA(clientTrace_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Click(erase);
    AnswerTheOneBox(*sifteron, "Error", "Couldn't rewrite the Jdedebug.log", BoxIcon::Warning);
    CloseHandle(held);
    EXPECT_EQ(FileLength(clientTrace_), 5000);

    // Open hands the trace to the program Windows opens .log files with.
    Click(open);
    EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{clientTrace_});

    // Gone: "not found", and neither button works.
    DeleteFileA(clientTrace_.c_str());
    // A deleted trace shows "not found" at the next tick, and both buttons are disabled.
    EXPECT_TRUE(WaitFor([&] { return TextOf(size) == "not found"; }, kTwoTicks));
    EXPECT_FALSE(IsWindowEnabled(erase));
    EXPECT_FALSE(IsWindowEnabled(open));

    // A click that came just before the tick that noticed: the search dialog,
    // which may be cancelled without a word, or picks the trace to empty.
    const auto clickEraseNow = [&] {
        // Posted straight to the main window because the button is now disabled and a click would
        // not reach it. lParam carries the button's handle, as a real click does.
        PostMessageA(sifteron->MainWindow(), WM_COMMAND, MAKEWPARAM(IDC_BT_ERASE_JDE_DEBUG_LOG, BN_CLICKED),
                     reinterpret_cast<LPARAM>(erase));
        return sifteron->WaitForMessageBox("Find jdedebug.log");
    };
    HWND search = clickEraseNow();
    ASSERT_TRUE(search);
    Answer(search, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return !sifteron->HasMessageBox(); }));
    EXPECT_TRUE(NoMessageBoxComes(*sifteron));
    const std::string elsewhere = scratch_.Path("elsewhere.log");
    WriteFileBytes(elsewhere, std::string(100, 'x'));
    search = clickEraseNow();
    ASSERT_TRUE(search);
    // Picking the 100-byte file in the search dialog empties it.
    PickInDialog(search, elsewhere);
    EXPECT_TRUE(WaitFor([&] { return FileLength(elsewhere) == 0; }));
    EXPECT_TRUE(WaitFor([&] { return !sifteron->HasMessageBox(); }));
}

// The tray icon that shows, by its hint.
std::optional<TrayIconShown> SifteronTrayIcon() {
    for (const TrayIconShown& icon : ShownTrayIcons()) {
        // rfind with position 0 tests a prefix: the first shown icon whose hint starts with
        // "Sifteron - " is taken. nullopt when there is none.
        if (icon.hint.rfind("Sifteron - ", 0) == 0) return icon;
    }
    return std::nullopt;
}

// The label drawn as the tray icon should show it: pure blue Arial on white,
// at the first of 8, 7 and 6 points narrower than 18 pixels, centred one
// pixel low.
void DrawIconLabel(HDC dc, const std::string& label) {
    HFONT font = nullptr;
    SIZE extent{};
    for (const int points : {8, 7, 6}) {
        if (font) DeleteObject(font);
        // The height follows the DC's vertical resolution: 8 points at 96 dpi gives -MulDiv(8, 96,
        // 72) = -11.
        font = CreateFontA(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, "Arial");
        SelectObject(dc, font);
        GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &extent);
        // Stops at the first size narrower than 18 pixels; if none is, the 6-point font stays.
        if (extent.cx < 18) break;
    }
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, kWhite);
    // Centred in 16 by 16 and one pixel low: a label 14 wide and 13 high starts at x = (16 - 14) /
    // 2 = 1 and y = (16 - 13) / 2 + 1 = 2.
    TextOutA(dc, (16 - extent.cx) / 2, (16 - extent.cy) / 2 + 1, label.c_str(), static_cast<int>(label.size()));
    // The stock font is selected back so the label's font can be deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// The tray shows one icon of Sifteron's, with that hint and that label.
bool TrayShows(const std::string& hint, const std::string& label) {
    const std::optional<TrayIconShown> icon = SifteronTrayIcon();
    // The hint must match exactly, and the label must be found inside the icon's screen rectangle.
    return icon && icon->hint == hint &&
           ScreenShows(icon->rect, 16, 16, kWhite, [&](HDC dc) { DrawIconLabel(dc, label); });
}

TEST_F(Desktop, TheEnvironmentShowsInTheTitleTheStatusBarAndTheTray) {
    auto sifteron = Start();
    const HWND main = sifteron->MainWindow();
    const HWND application = sifteron->FindWindowOf(SIFTERON_APPLICATION_CLASS);
    const auto panel = [&] { return StatusText(sifteron->Process(), sifteron->Control(IDC_SB_STATUS), 1); };
    EXPECT_EQ(TextOf(application), kTitle);
    // The environment goes into the application's title; the main window keeps its own caption.
    EXPECT_EQ(TextOf(main), "Sifteron") << "the window keeps its caption";
    EXPECT_EQ(panel(), std::string("  ") + kEnvironment);
    // DV812 gives the label DV; below, PY920 gives PY.
    EXPECT_TRUE(WaitFor([] { return TrayShows(kTitle, "DV"); }));
    if (!arguments.shots.empty()) {
        // The taskbar, shortened to its first button and the tray.
        const RECT bar = ClientOnScreen(Taskbar());
        const RECT icon = SifteronTrayIcon()->rect;
        SetCursorPos(0, 0);
        // The first 240 pixels of the bar, and the stretch from 40 pixels left of the icon to the
        // bar's right, both at twice their size. The icon alone is saved at six times its size.
        const RECT buttons{bar.left, bar.top, bar.left + 240, bar.bottom};
        const RECT tray{icon.left - 40, bar.top, bar.right, bar.bottom};
        SaveScreenPicture({buttons, tray}, 2, arguments.shots + "\\taskbar.bmp");
        SaveScreenPicture({icon}, 6, arguments.shots + "\\tray-icon.bmp");
    }

    // Another environment: title, panel and icon follow at the next tick.
    WriteFileBytes(JdeIniPath(), JdeIniText("FILE", clientTrace_, "PY920"));
    EXPECT_TRUE(WaitFor([] { return TrayShows("Sifteron - PY920", "PY"); }, kTwoTicks));
    EXPECT_EQ(TextOf(application), "Sifteron - PY920");
    EXPECT_EQ(panel(), "  PY920");
    // Exactly one icon shows, so the change redrew it instead of adding a second.
    EXPECT_EQ(ShownTrayIcons().size(), 1u) << "one icon, redrawn";

    // Switched off in the Additional Settings: gone at once, and it stays so;
    // switched on: back at the next tick.
    for (const bool shown : {false, true}) {
        const HWND dialog = OpenAdditionalSettings(*sifteron);
        ASSERT_TRUE(dialog);
        Click(GetDlgItem(dialog, IDC_CHK_DISPLAY_ENV));
        // The wait is for the check box to reach the state the loop wants before OK is pressed.
        WaitFor([&] { return CheckedOf(GetDlgItem(dialog, IDC_CHK_DISPLAY_ENV)) == shown; });
        Click(GetDlgItem(dialog, IDOK));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));
        if (shown) {
            EXPECT_TRUE(WaitFor([] { return TrayShows("Sifteron - PY920", "PY"); }, kTwoTicks));
        } else {
            // Gone within 400 ms, so it goes at once and not at a tick; still gone 2.3 seconds
            // later, so no tick brings it back.
            EXPECT_TRUE(WaitFor([] { return !SifteronTrayIcon(); }, std::chrono::milliseconds(400))) << "at once";
            Sleep(2300);
            EXPECT_FALSE(SifteronTrayIcon()) << "a tick brought it back";
        }
    }

    // Minimised, the window leaves the taskbar for the tray; a double click
    // on the icon brings it back.
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // With the icon shown, minimising hides both the main window and the application window, so
    // the taskbar button goes as well.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(main) && !IsWindowVisible(application); }));
    const RECT icon = SifteronTrayIcon()->rect;
    // The double click lands in the middle of the icon's rectangle.
    DoubleClickAt({(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main); }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }));
    // The pointer moves away so the icon's hint does not stay up.
    SetCursorPos(0, 0);

    // An environment of digits alone has nothing to spell: no icon. A window
    // minimised meanwhile gets its taskbar button back.
    PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(application); }));
    WriteFileBytes(JdeIniPath(), JdeIniText("FILE", clientTrace_, "920"));
    EXPECT_TRUE(WaitFor([] { return !SifteronTrayIcon(); }, kTwoTicks));
    // With no icon left, the minimised window must get its taskbar button back.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(application); })) << "no way back";
    EXPECT_EQ(TextOf(application), "Sifteron - 920");
}

BOOL CALLBACK KeepManifest(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR manifests) {
    // The whole resource is copied, using SizeofResource for its length. TRUE lets the enumeration
    // go on to the next manifest.
    const HRSRC resource = FindResourceA(module, name, type);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    reinterpret_cast<std::vector<std::string>*>(manifests)->emplace_back(text, SizeofResource(module, resource));
    return TRUE;
}

// Windows lets a program that declares no execution level write jde.ini in
// its Windows folder through the user's VirtualStore, as it lets the client;
// declared, the program would read another jde.ini than the client does.
TEST(Programs, DeclareNoExecutionLevel) {
    for (const std::string& program : {arguments.sifteron, arguments.cli}) {
        // LOAD_LIBRARY_AS_DATAFILE maps the file to read its resources without running its code.
        const HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module) << program;
        std::vector<std::string> manifests;
        // A program with no manifest finds none, which also passes.
        EnumResourceNamesA(module, MAKEINTRESOURCEA(24) /* RT_MANIFEST */, KeepManifest,
                           reinterpret_cast<LONG_PTR>(&manifests));
        for (const std::string& manifest : manifests)
            EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos) << program << "\n" << manifest;
        FreeLibrary(module);
    }
}

// --- the pattern list and the help page ----------------------------------------------

TEST_F(Desktop, ThePatternListIsCopiedOnceThenOpened) {
    auto sifteron = Start();
    const std::string mine = DesktopEnvironment::SettingsFolder() + "irrelevant.txt";
    // The first click copies the installed list from the exe's folder into the settings folder and
    // opens the copy.
    Click(sifteron->Control(IDC_BT_DEFINE_IRRELEVANT));
    EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{mine});
    // The exe's folder is everything up to and including its last backslash.
    const std::string installed = ReadFileBytes(arguments.sifteron.substr(0, arguments.sifteron.rfind('\\') + 1) +
                                               "irrelevant.txt");
    EXPECT_FALSE(installed.empty());
    EXPECT_EQ(ReadFileBytes(mine), installed);

    WriteFileBytes(mine, "my own\r\n");
    ForgetOpened();
    // Once the user's list exists, the click opens it without copying over it.
    Click(sifteron->Control(IDC_BT_DEFINE_IRRELEVANT));
    EXPECT_EQ(WaitForOpened(1), std::vector<std::string>{mine});
    EXPECT_EQ(ReadFileBytes(mine), "my own\r\n") << "never copied over the user's list";
}

TEST_F(Desktop, HelpButtonsOpenTheHelpPage) {
    auto sifteron = Start();
    Click(sifteron->Control(IDC_BT_HELP));
    const std::vector<std::string> opened = WaitForOpened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("file:///", 0), 0u) << opened[0];
    EXPECT_EQ(opened[0].substr(opened[0].size() - 10), "/help.html") << opened[0];

    const HWND dialog = OpenAdditionalSettings(*sifteron);
    ASSERT_TRUE(dialog);
    ForgetOpened();
    Click(GetDlgItem(dialog, IDC_BT_EXTRA_HELP));
    const std::vector<std::string> fromDialog = WaitForOpened(1);
    ASSERT_EQ(fromDialog.size(), 1u);
    // The dialog's help button opens the same address with the #AdditionalExport anchor, which the
    // installed page must define.
    EXPECT_EQ(fromDialog[0], opened[0] + "#AdditionalExport");
    Click(GetDlgItem(dialog, IDCANCEL));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));

    const std::string page = ReadFileBytes(arguments.sifteron.substr(0, arguments.sifteron.rfind('\\') + 1) +
                                          "help.html");
    EXPECT_NE(page.find("id=\"AdditionalExport\""), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    // --record is checked before gtest reads the arguments, so a recording process never runs
    // tests. Its last argument is the file that %1 became.
    if (argc >= 3 && std::string(argv[1]) == "--record") return Record(argv[argc - 1]);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags, so the count covers only the program's own
    // arguments.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SIFTERON.EXE CLI.EXE DATA_FOLDER SAMPLES_FOLDER [SHOTS_FOLDER]\n", argv[0]);
        return 2;
    }
    // The paths may arrive in Unix form under Wine and are turned into Windows paths.
    arguments = {WindowsPath(argv[1]), WindowsPath(argv[2]), WindowsPath(argv[3]), WindowsPath(argv[4]),
                 argc > 5 ? WindowsPath(argv[5]) : ""};
    // gtest takes ownership of the environment once it is added. The instance pointer is kept only
    // for the static accessors.
    DesktopEnvironment::instance = new DesktopEnvironment;
    ::testing::AddGlobalTestEnvironment(DesktopEnvironment::instance);
    return RUN_ALL_TESTS();
}
