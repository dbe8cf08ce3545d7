/*
 * Keeps an application window that carries the taskbar button and the title and owns the main
 * window, and passes its system commands and its activation on to the main window or the dialog
 * that window has open. Initialize and SetMainForm set the handles the other functions share, and
 * both must come before Run. Minimize, Restore and the tray functions act on the application
 * window, and the handler set by SetMinimizeHandler runs after each minimise. Run shows both
 * windows and routes messages through the active window's dialog navigation.
 */
#include "desktop/Application.h"

#include "desktop/ControlIds.h"
#include "desktop/Controls.h"

namespace {

HWND applicationWindow = nullptr;
HWND mainWindow = nullptr;
std::function<void()> minimizeHandler;

// The window that should have the focus when the application is activated:
// the main window, or the dialog it has open.
HWND WindowToActivate() {
    // GetLastActivePopup gives the main window's most recently active owned popup, or the main
    // window itself. A popup is taken only when it is visible and enabled.
    const HWND popup = GetLastActivePopup(mainWindow);
    if (popup && IsWindowVisible(popup) && IsWindowEnabled(popup)) return popup;
    return mainWindow;
}

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits of a system command's wParam are used by the system itself, so
            // they are masked off before comparing.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    Application::Minimize();
                    return 0;
                case SC_RESTORE:
                    Application::Restore();
                    return 0;
                case SC_CLOSE:
                    // Closing is posted to the main window, so its own close handling decides. The
                    // application window is not destroyed here.
                    if (mainWindow) PostMessageA(mainWindow, WM_CLOSE, 0, 0);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_SETFOCUS:
            // The application's own window is never used: whoever activates
            // it (the taskbar, Alt+Tab) means the main window.
            if (mainWindow && IsWindowVisible(mainWindow) && IsWindowEnabled(mainWindow)) {
                SetFocus(WindowToActivate());
                return 0;
            }
            break;
        case WM_CLOSE:
            if (mainWindow) PostMessageA(mainWindow, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace Application {

void Initialize(HINSTANCE instance, const char* title) {
    RegisterWindowClass(SIFTERON_APPLICATION_CLASS, ApplicationProc, 0);
    // No size: only its taskbar button is ever seen.
    applicationWindow = CreateWindowExA(0, SIFTERON_APPLICATION_CLASS, title,
                                        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                        nullptr, nullptr, instance, nullptr);
}

HWND Handle() { return applicationWindow; }

void SetTitle(const std::string& title) { SetWindowTextA(applicationWindow, title.c_str()); }

void SetMainForm(HWND mainForm) { mainWindow = mainForm; }

void Minimize() {
    // An application that is already minimised returns at once, so the minimise handler never runs
    // twice for one minimise.
    if (IsIconic(applicationWindow)) return;
    ShowWindow(applicationWindow, SW_MINIMIZE);
    // Windows hides the windows of a minimised owner by itself; Wine does not.
    ShowOwnedPopups(applicationWindow, FALSE);
    if (minimizeHandler) minimizeHandler();
}

void SetMinimizeHandler(std::function<void()> handler) { minimizeHandler = std::move(handler); }

void Restore() {
    ShowWindow(applicationWindow, SW_RESTORE);
    ShowOwnedPopups(applicationWindow, TRUE);
}

void BringToFront() {
    if (!mainWindow) return;
    const HWND window = WindowToActivate();
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

void HideTaskbarButton() { ShowWindow(applicationWindow, SW_HIDE); }

// Minimised and then hidden by HideTaskbarButton.
bool InTrayOnly() { return IsIconic(applicationWindow) && !IsWindowVisible(applicationWindow); }

void ShowTaskbarButton() { ShowWindow(applicationWindow, SW_SHOWMINNOACTIVE); }

int Run() {
    // SW_SHOWNA shows the taskbar button without activating the application's window.
    ShowWindow(applicationWindow, SW_SHOWNA);
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    UpdateWindow(mainWindow);
    MSG message;
    // GetMessageA gives 0 on WM_QUIT and -1 on an error, and both end the loop. WM_QUIT's wParam
    // is the exit code.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab, Shift+Tab and the arrows move between the active window's controls.
        const HWND active = GetActiveWindow();
        // The application's window is skipped because it holds no controls.
        if (active && active != applicationWindow && IsDialogMessageA(active, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace Application

void ShowStandardError(const std::string& text) {
    const HWND owner = GetActiveWindow();
    char title[256] = "";
    GetWindowTextA(applicationWindow, title, sizeof title);
    // The box is owned by the active window, or by the main window when none is active. Its title
    // comes from the application's window.
    MessageBoxA(owner ? owner : mainWindow, text.c_str(), title, MB_OK | MB_ICONSTOP);
}

ExtraSettings& ProcessExtraSettings() {
    // A function-local static, built at the first call and shared by the whole process.
    static ExtraSettings settings;
    return settings;
}
