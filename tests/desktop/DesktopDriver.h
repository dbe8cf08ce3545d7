// Driving Sifteron.exe from another process, as a user and as a checker
// would: start it, find its windows, type, click and press keys, answer its
// message boxes, read what its controls show (also the texts only its own
// process can read, through memory lent to it), and take screenshots.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Waits until `done` answers true, looking every 10 ms; false after `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A Windows path for a path as the test was given it ("/tmp/x" is Z:\tmp\x).
std::string WindowsPath(const std::string& path);

// A running Sifteron.exe; it is closed (or, failing that, ended) when the
// object goes.
class SifteronProcess {
public:
    explicit SifteronProcess(const std::string& exe, const std::string& argument = "");
    ~SifteronProcess();
    SifteronProcess(const SifteronProcess&) = delete;
    SifteronProcess& operator=(const SifteronProcess&) = delete;

    HWND MainWindow() const { return main_; }
    HWND Control(int id) const { return GetDlgItem(main_, id); }
    double StartSeconds() const { return startSeconds_; }
    DWORD ProcessId() const { return info_.dwProcessId; }
    HANDLE Process() const { return info_.hProcess; }

    // The top-level window of this process with that class (and caption).
    HWND FindWindowOf(const char* windowClass, const char* caption = nullptr) const;
    HWND WaitForWindow(const char* windowClass, const char* caption = nullptr) const;
    HWND WaitForMessageBox(const char* caption) const;
    bool HasMessageBox() const;

    // Closes the main window as its close box does, and waits for the end.
    bool Close();
    bool Running() const;

private:
    PROCESS_INFORMATION info_{};
    HWND main_ = nullptr;
    double startSeconds_ = 0;
};

// What a control shows and says.
std::string TextOf(HWND window);
void SetTextOf(HWND window, const std::string& text);
bool CheckedOf(HWND button);
RECT ClientRectOf(HWND window);           // its size: left and top are 0
RECT RectInParent(HWND control);          // in the client coordinates of its parent
RECT ClientOnScreen(HWND window);

// A status bar panel's text, and the right edges of its panels.
std::string StatusText(HANDLE process, HWND statusBar, int panel);
std::vector<int> StatusEdges(HANDLE process, HWND statusBar);

// The hints of a window's controls, by control identifier.
struct Hint {
    int id;
    std::string text;
};
std::vector<Hint> HintsOf(HANDLE process, HWND window);

// The control that has the focus in the window's thread.
HWND FocusOf(HWND window);

// Makes the window the active one in front, as a click on it would.
void BringToFront(HWND window);

// Input as the user gives it: to the foreground window that `target` is in.
void PressKey(HWND target, WORD key, bool shift = false);
void Click(HWND control);

// A message box's text and which icon it shows (by its colours).
std::string MessageBoxText(HWND box);
enum class BoxIcon { None, Warning, Question, Information, Error };
BoxIcon MessageBoxIcon(HWND box);
void Answer(HWND box, int button);

// The colour of a pixel of the screen, and a window's picture as a 24-bit
// BMP file.
COLORREF ScreenPixel(int x, int y);
void SaveWindowPicture(HWND window, const std::string& bmpPath);
// Pieces of the screen side by side, each pixel drawn `scale` times as wide
// and high, as a 24-bit BMP file.
void SaveScreenPicture(const std::vector<RECT>& pieces, int scale, const std::string& bmpPath);

// Whether the screen shows, somewhere in `area`, the picture that `draw`
// makes on a width x height bitmap filled with `background`.
bool ScreenShows(const RECT& area, int width, int height, COLORREF background,
                 const std::function<void(HDC)>& draw);

// The icons the taskbar's notification area shows, as Wine's desktop shell
// keeps them: each with its hint and its place on the screen.
struct TrayIconShown {
    std::string hint;
    RECT rect;
};
std::vector<TrayIconShown> ShownTrayIcons();
// The taskbar window, when one is shown.
HWND Taskbar();

// A double click of the left mouse button at a point of the screen.
void DoubleClickAt(POINT point);

// Whether the pixels of a control's text were drawn with this font: the
// text drawn with it on the same background is compared pixel by pixel.
bool DrawnWithFont(HWND control, const char* face, int height, int weight, COLORREF background,
                   UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE);
