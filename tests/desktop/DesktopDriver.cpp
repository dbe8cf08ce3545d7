/*
 * Drives a separate Sifteron.exe process from outside: it starts the process, finds its top-level
 * windows by process, window class and caption, and sends or posts messages to them, waiting with
 * time limits. Some answers can only be received through a pointer of the other process, such as
 * status bar texts, status bar edges and tooltip tools; these go through RemoteMemory, a block
 * allocated in that process and copied with WriteProcessMemory and ReadProcessMemory. Screen
 * pictures are copied with BitBlt into a top-down 32-bit DIB. Icons and fonts are recognised by
 * drawing the expected image on a memory bitmap and searching for it, pixel for pixel, in the
 * captured picture. Keys and mouse clicks go through SendInput to the foreground window, which
 * PressKey sets up first through BringToFront.
 */
#include "tests/desktop/DesktopDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "desktop/ControlIds.h"
#include "tests/TestSupport.h"

// The condition is tested before the first sleep, so a condition that is already true returns at
// once. The deadline is checked only after a false answer, so done runs at least once even with a
// zero limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string WindowsPath(const std::string& path) {
    // Only a path that starts with '/' gets the drive prefix: "/tmp/x" becomes "Z:/tmp/x" and then
    // "Z:\tmp\x". Empty and relative paths keep their text and only have their slashes turned.
    std::string windows = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    for (char& c : windows) {
        if (c == '/') c = '\\';
    }
    return windows;
}

namespace {

// Carries the search criteria into the EnumWindows callback and carries the match back out. A null
// caption accepts any caption.
struct WindowSearch {
    DWORD processId;
    const char* windowClass;
    const char* caption;
    HWND found;
};

// Returning TRUE lets EnumWindows go on. Returning FALSE stops it at the first window that belongs
// to the process, has the wanted class and, when a caption is given, has exactly that text.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search.processId) return TRUE;
    char name[256] = "";
    // The buffer holds up to 255 characters of the class name plus the terminating zero.
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != search.windowClass) return TRUE;
    // TextOf asks through SendTo, so a window whose thread hangs reads as an empty caption and
    // cannot match a non-empty one.
    if (search.caption && TextOf(window) != search.caption) return TRUE;
    search.found = window;
    return FALSE;
}

// EnumWindows visits only top-level windows, so child controls are never found here. The result is
// null when nothing matches.
HWND FindTopLevel(DWORD processId, const char* windowClass, const char* caption) {
    WindowSearch search{processId, windowClass, caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // SMTO_ABORTIFHUNG and the 5-second limit keep a hung target from blocking the test. When the
    // call times out or fails, result stays 0, so callers read 0 as the answer.
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

// Memory in the other process, for the messages whose answer only a pointer
// of that process can take.
class RemoteMemory {
public:
    // The process handle is borrowed and never closed here, so it must outlive the object. The
    // block is committed read-write in the other process.
    RemoteMemory(HANDLE process, size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~RemoteMemory() {
        // With MEM_RELEASE, VirtualFreeEx requires size 0 and then frees the whole allocation.
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    // Copying is deleted so that each block is freed exactly once.
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // The address belongs to the other process. It is only handed to that process in messages or
    // used with ReadProcessMemory and WriteProcessMemory; it is never dereferenced here.
    char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
    void Write(size_t offset, const void* data, size_t size) const {
        WriteProcessMemory(process_, At(offset), data, size, nullptr);
    }
    void Read(size_t offset, void* data, size_t size) const {
        ReadProcessMemory(process_, At(offset), data, size, nullptr);
    }
    // Reads the whole capacity and then cuts at the first zero through c_str, so the string ends
    // at the text's terminator rather than at capacity.
    std::string ReadText(size_t offset, size_t capacity) const {
        std::string text(capacity, '\0');
        Read(offset, text.data(), capacity);
        return text.c_str();
    }

private:
    HANDLE process_;
    void* address_;
};

// A window's picture as the screen shows it, 32 bits a pixel, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    // Masking off the top byte leaves 0x00RRGGBB, with blue in the lowest byte as the DIB stores
    // it. Pictures then compare without the unused alpha byte. This value is not a COLORREF, which
    // orders its bytes 0x00BBGGRR.
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

Picture CaptureDc(HDC source, int left, int top, int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so the first row in memory is the top row, as At
    // expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    // GdiFlush makes BitBlt finish writing the DIB's bits before they are copied out.
    GdiFlush();
    std::copy_n(static_cast<const DWORD*>(bits), picture.pixels.size(), picture.pixels.begin());
    // The old bitmap is selected back before the DIB is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return picture;
}

// Has the window painted anew, frame and all, and waits until its thread
// has done so.
void Painted(HWND window) {
    // RDW_FRAME and RDW_ALLCHILDREN repaint the caption, the border and every control. The WM_NULL
    // round trip returns only once the window's thread is taking messages again, and the 50 ms
    // sleep gives the screen time to show the result.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendTo(window, WM_NULL, 0, 0);
    Sleep(50);
}

Picture CaptureScreen(const RECT& rect) {
    const HDC screen = GetDC(nullptr);
    // The rectangle is in screen coordinates, and its right and bottom edges are exclusive: a
    // rectangle from 10 to 26 gives a picture 16 pixels wide.
    Picture picture = CaptureDc(screen, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Runs `draw` on a memory picture of that size filled with `background`.
Picture Drawn(int width, int height, COLORREF background, const std::function<void(HDC)>& draw) {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen DC rather than the memory DC, because a fresh
    // memory DC holds only a 1x1 monochrome bitmap.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    const HBRUSH brush = CreateSolidBrush(background);
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    // The background is already filled and the bitmap selected when draw runs. Anything draw
    // selects into the DC must be selected out again, since the DC is deleted right after.
    draw(memory);
    // Reading the bitmap back through CaptureDc gives the same 0x00RRGGBB layout as a screen
    // capture, so Contains compares like with like.
    Picture picture = CaptureDc(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Tries every placement of small inside big and demands an exact match of every pixel. A small
// picture larger than big in either direction gives false. An empty 0x0 picture always matches at
// the first placement. The cost grows with the product of both sizes.
bool Contains(const Picture& big, const Picture& small) {
    for (int top = 0; top + small.height <= big.height; ++top) {
        for (int left = 0; left + small.width <= big.width; ++left) {
            bool same = true;
            for (int y = 0; same && y < small.height; ++y) {
                for (int x = 0; same && x < small.width; ++x) same = big.At(left + x, top + y) == small.At(x, y);
            }
            if (same) return true;
        }
    }
    return false;
}

}  // namespace

SifteronProcess::SifteronProcess(const std::string& exe, const std::string& argument) {
    // The exe and the argument are each put in quotes, so paths with spaces arrive as single
    // arguments.
    std::string command = "\"" + exe + "\"";
    if (!argument.empty()) command += " \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    const auto start = std::chrono::steady_clock::now();
    // When the process cannot be created, info_ stays zeroed, main_ stays null and startSeconds_
    // stays 0; the destructor then does nothing.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
        return;
    // The wait ends when a visible window of this process has the main form's class and the
    // caption "Sifteron", or after WaitFor's default 10 seconds. main_ keeps the last window
    // found, which can be invisible or null.
    WaitFor([this] {
        main_ = FindWindowOf(SIFTERON_MAIN_FORM_CLASS, "Sifteron");
        return main_ && IsWindowVisible(main_);
    });
    // startSeconds_ covers the time from process creation until the main window is visible, or
    // until the wait runs out.
    startSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SifteronProcess::~SifteronProcess() {
    if (!info_.hProcess) return;
    // The process is first closed politely. Only a process still running after Close's 10 seconds
    // is ended, with exit code 1.
    if (Running() && !Close()) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

HWND SifteronProcess::FindWindowOf(const char* windowClass, const char* caption) const {
    return FindTopLevel(info_.dwProcessId, windowClass, caption);
}

// Waits up to 10 seconds for a visible match and returns the last window seen, which can be
// invisible or null when the wait ran out.
HWND SifteronProcess::WaitForWindow(const char* windowClass, const char* caption) const {
    HWND found = nullptr;
    WaitFor([&] {
        found = FindWindowOf(windowClass, caption);
        return found && IsWindowVisible(found);
    });
    return found;
}

// "#32770" is the system dialog class. Message boxes and the classic file dialogs both use it, so
// the tests also wait for the browse dialogs through this method.
HWND SifteronProcess::WaitForMessageBox(const char* caption) const { return WaitForWindow("#32770", caption); }

// Any visible top-level dialog of the process counts, whatever its caption.
bool SifteronProcess::HasMessageBox() const {
    const HWND box = FindWindowOf("#32770");
    return box && IsWindowVisible(box);
}

bool SifteronProcess::Close() {
    if (!Running()) return true;
    // WM_CLOSE is posted rather than sent, so a box the program shows while closing does not block
    // this thread. The result is true once the process has ended within 10 seconds.
    PostMessageA(main_, WM_CLOSE, 0, 0);
    return WaitForSingleObject(info_.hProcess, 10000) == WAIT_OBJECT_0;
}

// With a zero timeout, WAIT_TIMEOUT means the process handle is not yet signalled, that is, the
// process is still running. Any failure of the wait reads as not running.
bool SifteronProcess::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

// WM_GETTEXT and WM_SETTEXT are marshalled by the system between processes, so a local buffer
// works here, unlike with the status bar and tooltip messages below. The length is asked for first
// and one byte is added for the terminator. A hung window reads as "".
std::string TextOf(HWND window) {
    const auto length = static_cast<size_t>(SendTo(window, WM_GETTEXTLENGTH, 0, 0));
    std::string text(length + 1, '\0');
    SendTo(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.c_str();
}

void SetTextOf(HWND window, const std::string& text) {
    SendTo(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// An indeterminate check box reads as unchecked, and so does a control that does not answer.
bool CheckedOf(HWND button) { return SendTo(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

RECT ClientRectOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

RECT RectInParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // Both corners of the screen rectangle are mapped into the client coordinates of the control's
    // parent.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT ClientOnScreen(HWND window) {
    RECT client = ClientRectOf(window);
    // Maps the client rectangle, which starts at 0,0, onto the screen, giving the area that
    // CaptureScreen and ScreenPixel need.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

std::string StatusText(HANDLE process, HWND statusBar, int panel) {
    // SB_GETTEXTA writes into a buffer of the status bar's own process. The 1024 bytes are
    // therefore lent there, and the text is read back up to its first zero.
    RemoteMemory memory(process, 1024);
    SendTo(statusBar, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(memory.At(0)));
    return memory.ReadText(0, 1024);
}

std::vector<int> StatusEdges(HANDLE process, HWND statusBar) {
    RemoteMemory memory(process, 64 * sizeof(int));
    // SB_GETPARTS fills up to 64 right edges and returns how many panels there are. A last panel
    // that reaches the window's edge reports -1. A send that fails returns 0 and gives an empty
    // vector.
    const auto count = static_cast<int>(SendTo(statusBar, SB_GETPARTS, 64, reinterpret_cast<LPARAM>(memory.At(0))));
    std::vector<int> edges(static_cast<size_t>(count));
    memory.Read(0, edges.data(), edges.size() * sizeof(int));
    return edges;
}

namespace {

// A tool of a tooltip: where it answers and the text it shows.
struct Tool {
    // The tooltip filled info. Its pointers, lpszText among them, belong to the other process and
    // are not followed here.
    TOOLINFOA info;
    std::string text;
};

// The tools of the tooltips that `owner`, a window of `process`, owns.
std::vector<Tool> ToolsOf(HANDLE process, HWND owner) {
    std::vector<Tool> tools;
    // With a null parent, FindWindowExA walks the top-level tooltip windows of every process. Only
    // those owned by owner are read.
    for (HWND tip = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr); tip;
         tip = FindWindowExA(nullptr, tip, TOOLTIPS_CLASSA, nullptr)) {
        if (GetWindow(tip, GW_OWNER) != owner) continue;
        // Layout of the lent block: the TOOLINFOA sits at offset 0 and the text buffer starts at
        // offset 256.
        constexpr size_t kTextAt = 256;
        constexpr size_t kTextSize = 2048;
        RemoteMemory memory(process, kTextAt + kTextSize);
        const auto count = static_cast<int>(SendTo(tip, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TOOLINFOA tool{};
            // The V2 size leaves out the fields that come after lParam in TOOLINFOA.
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            tool.lpszText = memory.At(kTextAt);
            // lpszText points into the lent block, so the tooltip copies its text there. The empty
            // string written first makes a tool without text read as "".
            memory.Write(kTextAt, "", 1);
            memory.Write(0, &tool, sizeof tool);
            // A tool that TTM_ENUMTOOLSA does not return is skipped and leaves no entry.
            if (!SendTo(tip, TTM_ENUMTOOLSA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(memory.At(0)))) continue;
            // The structure is read back because callers need the uId, hwnd and rect that the
            // tooltip filled in.
            memory.Read(0, &tool, sizeof tool);
            tools.push_back({tool, memory.ReadText(kTextAt, kTextSize)});
        }
    }
    return tools;
}

}  // namespace

std::vector<Hint> HintsOf(HANDLE process, HWND window) {
    std::vector<Hint> hints;
    for (const Tool& tool : ToolsOf(process, window))
        hints.push_back({GetDlgCtrlID(reinterpret_cast<HWND>(tool.info.uId)), tool.text});
    return hints;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Asks the GUI thread that owns window, so this also works for a window of another process.
    // The result is null when that thread has no focus.
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

void BringToFront(HWND window) {
    // Sharing the window's input state lets this process activate it.
    const DWORD own = GetCurrentThreadId();
    const DWORD theirs = GetWindowThreadProcessId(window, nullptr);
    AttachThreadInput(own, theirs, TRUE);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    AttachThreadInput(own, theirs, FALSE);
    // Gives up after 2 seconds without reporting it; callers that need the foreground check it
    // themselves.
    WaitFor([window] { return GetForegroundWindow() == window; }, std::chrono::seconds(2));
    // Wine does not always draw the caption of a window activated from
    // another process as active.
    SendTo(window, WM_NCACTIVATE, TRUE, 0);
}

void PressKey(HWND target, WORD key, bool shift) {
    // Keys reach whatever has the focus in the foreground window. target only chooses which root
    // window comes to the front; the focused control inside it must be set beforehand, as Focus
    // does in the tests.
    BringToFront(GetAncestor(target, GA_ROOT));
    std::vector<INPUT> inputs;
    const auto keyEvent = [&inputs](WORD code, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    // Shift goes down before the key and up after it. All the events go in one SendInput call, so
    // no other input can come between them.
    if (shift) keyEvent(VK_SHIFT, false);
    keyEvent(key, false);
    keyEvent(key, true);
    if (shift) keyEvent(VK_SHIFT, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// BM_CLICK is posted, not sent, so a modal box that the click opens does not block the test. The
// click takes effect later, which is why the tests wait after it.
void Click(HWND control) { PostMessageA(control, BM_CLICK, 0, 0); }

std::string MessageBoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

BoxIcon MessageBoxIcon(HWND box) {
    // Windows numbers the icon 20, Wine 0x440.
    HWND icon = GetDlgItem(box, 20);
    if (!icon) icon = GetDlgItem(box, 0x440);
    // A box with no icon control, or with a hidden one, reports None without any capture.
    if (!icon || !IsWindowVisible(icon)) return BoxIcon::None;
    // The box is repainted first, so the captured icon is what the screen shows now.
    Painted(box);
    RECT rect;
    GetWindowRect(icon, &rect);
    const Picture shown = CaptureScreen(rect);
    const struct {
        LPCSTR name;
        BoxIcon kind;
    } candidates[] = {{IDI_WARNING, BoxIcon::Warning},
                      {IDI_QUESTION, BoxIcon::Question},
                      {IDI_INFORMATION, BoxIcon::Information},
                      {IDI_ERROR, BoxIcon::Error}};
    // The box's own background shows in the icon's corner.
    const DWORD corner = shown.At(0, 0);
    // The corner pixel is 0x00RRGGBB, while COLORREF wants 0x00BBGGRR, so the bytes are rebuilt
    // through RGB. A corner of 0x00E0F0FF becomes RGB(0xE0, 0xF0, 0xFF).
    const COLORREF fill = RGB((corner >> 16) & 0xFF, (corner >> 8) & 0xFF, corner & 0xFF);
    // Each standard icon is drawn on the box's own background and searched for in the capture. The
    // first one found decides the answer, and None means none was found.
    for (const auto& candidate : candidates) {
        const HICON systemIcon = LoadIconA(nullptr, candidate.name);
        const Picture drawn = Drawn(shown.width, shown.height, fill, [&](HDC dc) {
            // Zero sizes without DI_DEFAULTSIZE draw the icon at its own resource size.
            DrawIconEx(dc, 0, 0, systemIcon, 0, 0, 0, nullptr, DI_NORMAL);
        });
        if (Contains(shown, drawn)) return candidate.kind;
    }
    return BoxIcon::None;
}

// Posts WM_COMMAND with BN_CLICKED for the button's identifier, as a click on that button would.
// The tests answer message boxes and the file dialogs this way with IDOK, IDYES, IDNO and
// IDCANCEL.
void Answer(HWND box, int button) { PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

COLORREF ScreenPixel(int x, int y) {
    // Repaints the window under the point before reading it. The result is a COLORREF, so it
    // compares directly with RGB() constants.
    Painted(WindowFromPoint({x, y}));
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

namespace {

void SaveBmp(const Picture& picture, const std::string& bmpPath) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 pixels needs 15 bytes, which rounds
    // up to 16.
    const int rowBytes = (picture.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = picture.width;
    info.biHeight = picture.height;  // bottom row first
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(rowBytes * picture.height);
    file.bfType = 0x4D42;
    // The pixel data follows straight after the two headers, because a 24-bit BMP has no colour
    // table.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    // Rows are written from the bottom up to match the positive biHeight, whereas Picture keeps
    // its top row first.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(rowBytes), '\0');
        for (int x = 0; x < picture.width; ++x) {
            const DWORD pixel = picture.At(x, y);
            // BMP stores each pixel as blue, green, red, taken here from the 0x00RRGGBB value.
            row[static_cast<size_t>(x) * 3] = static_cast<char>(pixel & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((pixel >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((pixel >> 16) & 0xFF);
        }
        bytes += row;
    }
    WriteFileBytes(bmpPath, bytes);
}

}  // namespace

void SaveWindowPicture(HWND window, const std::string& bmpPath) {
    Painted(window);
    RECT rect;
    // The window rectangle, not the client area, so the frame and caption appear in the picture
    // too.
    GetWindowRect(window, &rect);
    SaveBmp(CaptureScreen(rect), bmpPath);
}

// Places the pieces side by side from left to right. The width is the sum of the scaled widths and
// the height is that of the tallest piece; below a shorter piece the picture stays black. With
// scale 2, a 240x30 piece fills 480x60, each output pixel taking the source pixel at x / 2, y / 2.
void SaveScreenPicture(const std::vector<RECT>& pieces, int scale, const std::string& bmpPath) {
    std::vector<Picture> shown;
    Picture whole;
    for (const RECT& piece : pieces) {
        shown.push_back(CaptureScreen(piece));
        whole.width += shown.back().width * scale;
        whole.height = std::max(whole.height, shown.back().height * scale);
    }
    whole.pixels.assign(static_cast<size_t>(whole.width) * whole.height, 0);
    int left = 0;
    for (const Picture& picture : shown) {
        for (int y = 0; y < picture.height * scale; ++y) {
            for (int x = 0; x < picture.width * scale; ++x)
                whole.pixels[static_cast<size_t>(y) * whole.width + left + x] = picture.At(x / scale, y / scale);
        }
        left += picture.width * scale;
    }
    SaveBmp(whole, bmpPath);
}

bool ScreenShows(const RECT& area, int width, int height, COLORREF background,
                 const std::function<void(HDC)>& draw) {
    // The match is exact, so the picture that draw makes must reproduce the screen's colours and
    // smoothing pixel for pixel.
    return Contains(CaptureScreen(area), Drawn(width, height, background, draw));
}

HWND Taskbar() {
    const HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    // Null when no taskbar exists or when it is hidden.
    return taskbar && IsWindowVisible(taskbar) ? taskbar : nullptr;
}

// Wine's shell gives each icon a tool of a tooltip of the taskbar, placed
// over the icon; an icon taken out of the tray keeps its tool, with no place.
std::vector<TrayIconShown> ShownTrayIcons() {
    std::vector<TrayIconShown> icons;
    const HWND taskbar = Taskbar();
    if (!taskbar) return icons;
    DWORD processId = 0;
    GetWindowThreadProcessId(taskbar, &processId);
    // These rights are what RemoteMemory needs in the shell's process for its allocation, reads
    // and writes.
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return icons;
    for (Tool& tool : ToolsOf(process, taskbar)) {
        // A tool with an empty rectangle belongs to an icon taken out of the tray, so it is left
        // out.
        if (IsRectEmpty(&tool.info.rect)) continue;
        // The rectangle is in the client coordinates of the tool's window. It is mapped to the
        // screen so callers can capture it or click its middle.
        MapWindowPoints(tool.info.hwnd, nullptr, reinterpret_cast<POINT*>(&tool.info.rect), 2);
        icons.push_back({tool.text, tool.info.rect});
    }
    CloseHandle(process);
    return icons;
}

void DoubleClickAt(POINT point) {
    // The mouse events carry no position or move flag, so they act where the cursor is; that is
    // why the cursor is placed first. Both clicks go in one SendInput call, so no other input
    // comes between them.
    SetCursorPos(point.x, point.y);
    std::vector<INPUT> inputs;
    for (const DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flag;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Draws the control's current text with the given font, in the window-text colour on background,
// at exactly the text's extent. It then searches for that drawing in the control's client area on
// the screen, so any difference in face, size, weight, colour or smoothing gives false.
bool DrawnWithFont(HWND control, const char* face, int height, int weight, COLORREF background, UINT format) {
    const std::string text = TextOf(control);
    // The whole root window is repainted, so the control is drawn in its real surroundings before
    // the capture.
    Painted(GetAncestor(control, GA_ROOT));
    const Picture shown = CaptureScreen(ClientOnScreen(control));
    const HFONT font = CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    SIZE extent{};
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(screen, font);
    // The extent is measured on a screen DC, to which Drawn's bitmap is compatible, so the picture
    // is exactly one line of the text in size.
    GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    const Picture drawn = Drawn(extent.cx, extent.cy, background, [&](HDC dc) {
        const HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT all{0, 0, extent.cx, extent.cy};
        // DT_NOPREFIX keeps '&' as written. The caller's format lets a right-aligned label be
        // drawn in the same way.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &all, format | DT_NOPREFIX);
        SelectObject(dc, old);
    });
    DeleteObject(font);
    // Without the width check, an empty text would give an empty picture, and Contains finds an
    // empty picture anywhere.
    return extent.cx > 0 && Contains(shown, drawn);
}
