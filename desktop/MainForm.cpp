/*
 * Runs the main window: it builds its controls from a layout table, adds a status bar, a tray
 * icon, two system-menu items and a once-a-second timer, and routes window messages and button
 * clicks to handlers. Create must run first; its order gives the window handle to everything after
 * it. Settings are loaded on the first activation and saved on close or session end, with the
 * optimization check boxes moved through one shared table. When the focus leaves the input field,
 * the window sets a pending flag and posts a message; a button click first runs that pending check
 * and is dropped if it asked about the output name. A click on Start runs the optimization on this
 * thread and then shows its messages and results.
 */
#include "desktop/MainForm.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "app/FileSystem.h"
#include "app/MainFormRules.h"
#include "app/UnitFunctions.h"
#include "client/ClientView.h"
#include "client/DebugLog.h"
#include "client/JdeIni.h"
#include "desktop/Application.h"
#include "desktop/Browser.h"
#include "desktop/ControlIds.h"
#include "desktop/EnvironmentIcon.h"
#include "desktop/FormFuncExtra.h"
#include "desktop/MessageCaption.h"
#include "desktop/WhatFilesOpen.h"
#include "optimize/Patterns.h"
#include "optimize/RunSetup.h"

namespace {

// This is the client area's size, passed to CreateForm.
constexpr int kClientWidth = 465;
constexpr int kClientHeight = 468;
// The first status panel ends here; the second one, which shows progress and the client view's
// text, takes the rest.
constexpr int kStatusProductWidth = 400;
// This is panel 0's text; FormCreate reads it back and adds the version.
constexpr char kProductLine[] = " Sifteron XX  -  the jdedebug.log optimizer for JD Edwards EnterpriseOne";

constexpr UINT_PTR kTimerId = 1;
// The interval is 1000 ms, so tmrTimerTimer runs once a second while the timer is on.
constexpr UINT kTimerInterval = 1000;
constexpr UINT kTrayMessage = SIFTERON_TRAY_MESSAGE;
// The input field has lost the focus to another control of the window.
constexpr UINT kInputLeftMessage = WM_APP + 2;
// The input field's exit check is posted rather than run inside the focus change, so it runs from
// the queue after the focus has moved.
constexpr UINT kRunInputExitMessage = WM_APP + 3;
// FormActivate posts this once settings are applied, so the start file's folder wins over the
// restored one.
constexpr UINT kOpenStartFileMessage = WM_APP + 4;

// True until the main window has been activated once.
bool firstActivation = true;

// The environment the tray icon was last drawn for; kNothingShown makes the
// next tick draw.
std::string lastShownEnvironment = kNothingShown;

using K = ControlKind;

// Each entry is a control's kind, id, caption, position, size, and optionally a tooltip and a
// glyph. The table is built once. FileFieldProc clicks id + 1, so each browse button must follow
// its field's id directly.
const std::vector<ControlLayout>& MainFormControls() {
    static const std::vector<ControlLayout> controls = {
        {K::GroupBox, IDC_GB_FILE_NAMES, " File name ", 8, 6, 449, 56},
        {K::Label, IDC_LB_INPUT_FILE, "Input File:", 20, 32, 62, 13},
        {K::Edit, IDC_ED_INPUT_FILE, "", 86, 28, 338, 21, "Select jdedebug.log file"},
        {K::FieldButton, IDC_BT_INPUT_BROWSE, "", 424, 28, 21, 21, "Select jdedebug.log file", Glyph::Folder},

        {K::GroupBox, IDC_GB_OPTIMIZE, " Log optimization ", 8, 70, 449, 268},
        {K::Label, IDC_LB_OUTPUT_FILE, "Output File:", 20, 96, 62, 13},
        {K::Edit, IDC_ED_OUTPUT_FILE, "", 86, 92, 338, 21, "Name for optimized log (irrelevant lines removed)"},
        {K::FieldButton, IDC_BT_OUTPUT_BROWSE, "", 424, 92, 21, 21, "Name for optimized log (irrelevant lines removed)",
         Glyph::Folder},
        {K::Label, IDC_LB_MAX_SIZE, "Max size:", 20, 128, 62, 13},
        {K::NumberEdit, IDC_ED_MAX_OUTPUT_SIZE, "0", 86, 124, 50, 21, "Define maximal size of output log"},
        {K::Label, IDC_LB_KB, "kB", 140, 128, 16, 13},
        {K::Label, IDC_LB_TIME_FROM, "Time from:", 172, 128, 52, 13},
        {K::Edit, IDC_ED_TIME_FROM, "00:00:00", 226, 124, 56, 21,
         "The output will start when this time in the source log is reached"},
        {K::Label, IDC_LB_TEXT_FROM, "Text from:", 296, 128, 50, 13},
        {K::Edit, IDC_ED_TEXT_FROM, "", 350, 124, 95, 21, "The output will start when this text is found in the log"},

        {K::CheckBox, IDC_CHK_EXCLUDE_NONSENCE, "Exclude irrelevant lines", 20, 170, 138, 17,
         "Exclude irrelevant lines from the log (see definition)"},
        {K::PictureButton, IDC_BT_DEFINE_IRRELEVANT, "", 162, 167, 23, 23, "Define irrelevant lines in the log",
         Glyph::EditList},
        {K::CheckBox, IDC_CHK_EXCLUDE_BSFN_DUMP, "Exclude BSFN dumping", 240, 170, 200, 17,
         "Exclude BSFN dumping from the log"},
        {K::CheckBox, IDC_CHK_EXCLUDE_TIME, "Exclude time information", 20, 202, 200, 17,
         "Exclude time information from the log"},
        {K::CheckBox, IDC_CHK_EXCLUDE_MODULE, "Exclude module information", 240, 202, 200, 17,
         "Exclude module information"},
        {K::CheckBox, IDC_CHK_BUILD_REF_FILE, "Build reference file", 20, 266, 200, 17},
        {K::CheckBox, IDC_CHK_FUNC_HIERARCHY, "Functions extra info", 20, 234, 200, 17, "Export special analysis of BSFNs"},
        {K::CheckBox, IDC_CHK_SQL_EXTRA_INFO, "SQLs extra info", 240, 234, 200, 17,
         "Export special analysis of SQL statements"},
        {K::PictureButton, IDC_BT_MORE_SETTINGS, "Settings", 237, 286, 100, 36, "Define other settings for export",
         Glyph::Settings},
        {K::PictureButton, IDC_BT_OPTIMIZATION, "Start", 345, 286, 100, 36, "Start processing the jdedebug.log",
         Glyph::Start, true},

        {K::GroupBox, IDC_GB_SPECIAL, " JdeDebug.log ", 8, 346, 236, 94},
        {K::Button, IDC_BT_ERASE_JDE_DEBUG_LOG, "Erase", 20, 372, 100, 25, "Erase jdedebug.log on local drive"},
        {K::Button, IDC_BT_OPEN_DEBUG_LOG, "Open", 132, 372, 100, 25, "Open local jdedebug.log"},
        {K::CentredLabel, IDC_LB_JDE_DEBUG_SIZE, "", 20, 412, 212, 13},

        {K::GroupBox, IDC_GB_DEBUGGING, " Debugging ", 252, 346, 150, 94},
        {K::RadioButton, IDC_RB_DEBUGGING_ON, "On", 268, 374, 120, 17, "Checked if debugging is on"},
        {K::RadioButton, IDC_RB_DEBUGGING_OFF, "Off", 268, 406, 120, 17, "Checked if debugging is off"},

        {K::PictureButton, IDC_BT_HELP, "", 410, 400, 47, 40, "Online help", Glyph::Help},
    };
    // The same static vector serves every call.
    return controls;
}

// The optimization check boxes and the settings they hold.
struct OptimizeBox {
    int id;
    // This is a pointer to the bool member, so one loop can read or write every box. Adding a row
    // here adds that box to the start states, CurrentSettings and ApplySettings.
    bool OptimizeChecks::*field;
};

constexpr OptimizeBox kOptimizeBoxes[] = {
    {IDC_CHK_EXCLUDE_NONSENCE, &OptimizeChecks::ExcludeNonsence},
    {IDC_CHK_EXCLUDE_BSFN_DUMP, &OptimizeChecks::ExcludeDumping},
    {IDC_CHK_EXCLUDE_TIME, &OptimizeChecks::ExcludeTime},
    {IDC_CHK_EXCLUDE_MODULE, &OptimizeChecks::ExcludeModule},
    {IDC_CHK_BUILD_REF_FILE, &OptimizeChecks::BuildRefFile},
    {IDC_CHK_FUNC_HIERARCHY, &OptimizeChecks::FunctionHierarchy},
    {IDC_CHK_SQL_EXTRA_INFO, &OptimizeChecks::SQLList},
};

// This is the edit procedure from before subclassing. Only the first field's previous procedure is
// kept, and it is used for both fields.
WNDPROC originalEditProc = nullptr;

// The file-name fields: F4 or Alt+Down opens the field's browse dialog (its
// button is the next control), and the input field tells the window when
// the focus leaves it for another of its controls. Leaving the window for
// another program is no exit.
LRESULT CALLBACK FileFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND form = GetParent(field);
    const int id = GetDlgCtrlID(field);
    // Alt+Down comes as WM_SYSKEYDOWN, which is why both key messages are tested.
    const bool browseKey = (message == WM_KEYDOWN && wParam == VK_F4) ||
                           (message == WM_SYSKEYDOWN && wParam == VK_DOWN);
    if (browseKey) {
        // The click is posted as a BN_CLICKED command, so it goes through HandleCommand and its
        // pending-exit check like a mouse click. Returning 0 keeps the key from the edit control.
        PostMessageA(form, WM_COMMAND, MAKEWPARAM(id + 1, BN_CLICKED), 0);
        return 0;
    }
    if (message == WM_KILLFOCUS && id == IDC_ED_INPUT_FILE) {
        // For WM_KILLFOCUS, wParam is the window gaining focus, and it is null when none of this
        // thread's windows get it.
        const auto next = reinterpret_cast<HWND>(wParam);
        // SendMessage is synchronous, but the handler only sets a flag and posts, so nothing heavy
        // runs during the focus change.
        if (next && IsChild(form, next)) SendMessageA(form, kInputLeftMessage, 0, 0);
    }
    // Every message, the lost focus included, still reaches the edit control's own procedure.
    return CallWindowProcA(originalEditProc, field, message, wParam, lParam);
}

}  // namespace

void TfrmMainForm::Create() {
    // hwnd_ exists only after this call, and every later step needs it.
    CreateForm(SIFTERON_MAIN_FORM_CLASS, "Sifteron", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
               WS_CLIPCHILDREN, 0, Application::Handle(), kDefaultLeft, kDefaultTop, kClientWidth, kClientHeight);
    CreateControls();
    CreateStatusBar();
    // The tray needs a 16 x 16 icon, so the application icon is loaded at that size.
    const auto smallIcon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SIFTERON), IMAGE_ICON, 16, 16, 0));
    tiTrayIconEnv.Create(hwnd_, kTrayMessage, smallIcon, "Sifteron");
    // Explorer broadcasts this registered message when the taskbar is re-created; HandleMessage
    // then re-adds the tray icon.
    taskbarCreatedMessage_ = RegisterWindowMessageA("TaskbarCreated");
    // Dropped files arrive as WM_DROPFILES.
    DragAcceptFiles(hwnd_, TRUE);
    // FormCreate reads status panel 0, so it must follow CreateStatusBar.
    FormCreate();
    AddSystemMenuItems();
    StartTimer();
}

// The window's layout has no room for these two; the hidden check box of
// the reference file keeps that setting, as it always has.
void TfrmMainForm::AddSystemMenuItems() {
    // With FALSE, GetSystemMenu returns the window's own copy of the menu, which can be changed.
    const HMENU menu = GetSystemMenu(hwnd_, FALSE);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_HOT_SPOT_REPORT, "Hot-spot report");
    AppendMenuA(menu, MF_STRING, IDM_BUILD_REF_FILE, "Build reference file");
}

void TfrmMainForm::ShowSystemMenuChecks() {
    const HMENU menu = GetSystemMenu(hwnd_, FALSE);
    // The checks mirror hotSpotsReport_ and the hidden check box. They are refreshed after each
    // toggle and after ApplySettings.
    CheckMenuItem(menu, IDM_HOT_SPOT_REPORT, MF_BYCOMMAND | (hotSpotsReport_ ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BUILD_REF_FILE,
                  MF_BYCOMMAND | (IsChecked(Item(IDC_CHK_BUILD_REF_FILE)) ? MF_CHECKED : MF_UNCHECKED));
}

// SwitchDebug restarts the timer only if this recorded that SetTimer succeeded.
void TfrmMainForm::StartTimer() { timerRunning_ = SetTimer(hwnd_, kTimerId, kTimerInterval, nullptr) != 0; }

void TfrmMainForm::StopTimer() {
    KillTimer(hwnd_, kTimerId);
    timerRunning_ = false;
}

void TfrmMainForm::CreateControls() {
    AddControls(MainFormControls());
    // The field takes at most 6 characters, so at most 999999 can be typed.
    SendMessageA(Item(IDC_ED_MAX_OUTPUT_SIZE), EM_LIMITTEXT, 6, 0);
    for (const int id : {IDC_ED_INPUT_FILE, IDC_ED_OUTPUT_FILE}) {
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Item(id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FileFieldProc)));
        if (!originalEditProc) originalEditProc = previous;
    }
    // A default OptimizeChecks gives the boxes their states until ApplySettings replaces them on
    // the first activation.
    const OptimizeChecks startStates;
    for (const OptimizeBox& box : kOptimizeBoxes) SetChecked(Item(box.id), startStates.*box.field);
}

void TfrmMainForm::CreateStatusBar() {
    // The zero size is harmless, because the WM_SIZE sent below lets the status bar place itself
    // along the parent's bottom edge.
    sbStatus = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SB_STATUS)),
                               GetModuleHandleA(nullptr), nullptr);
    SendMessageA(sbStatus, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    // The last panel reaches to the window's edge.
    int edges[] = {kStatusProductWidth, -1};
    // There are two parts, and the first ends 400 pixels from the left.
    SendMessageA(sbStatus, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    SendMessageA(sbStatus, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(kProductLine));
    SendMessageA(sbStatus, WM_SIZE, 0, 0);
}

void TfrmMainForm::FormCreate() {
    // With the flag off, the user's first radio click writes the switch.
    updatingDebugButtons = false;
    // The box stays hidden, but its state is still read and written through kOptimizeBoxes and the
    // system menu.
    ShowWindow(Item(IDC_CHK_BUILD_REF_FILE), SW_HIDE);
    char line[256] = "";
    // Panel 0's text is read back into a 256-character buffer and joined to the version by
    // ProductLineWithVersion.
    SendMessageA(sbStatus, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(line));
    const std::string shown = ProductLineWithVersion(line, VersionText());
    SendMessageA(sbStatus, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

LRESULT TfrmMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // Cases that return early stay handled. Those that break out of the switch reach handled =
    // false at the end.
    handled = true;
    switch (message) {
        case WM_COMMAND:
            HandleCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) FormActivate();
            handled = false;  // the focus comes back to the control that had it
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a WM_SYSCOMMAND's wParam belong to the system, so the two menu
            // ids only match if their own low four bits are clear.
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    // Minimising goes through Application::Minimize, which runs the handler that
                    // FormActivate installs.
                    Application::Minimize();
                    return 0;
                case IDM_HOT_SPOT_REPORT:
                    hotSpotsReport_ = !hotSpotsReport_;
                    ShowSystemMenuChecks();
                    return 0;
                case IDM_BUILD_REF_FILE:
                    SetChecked(Item(IDC_CHK_BUILD_REF_FILE), !IsChecked(Item(IDC_CHK_BUILD_REF_FILE)));
                    ShowSystemMenuChecks();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_SHOWWINDOW:
            // Hidden on purpose, not along with the minimised application.
            if (!wParam && lParam == 0) FormHide();
            break;
        case WM_CLOSE:
            // The settings are saved before the window is destroyed. Returning 0 skips the default
            // close.
            FormCloseQuery();
            DestroyWindow(hwnd_);
            return 0;
        case WM_QUERYENDSESSION:
            // Windows is ending the session: the settings are kept as at a close.
            SaveCurrentSettings();
            // Returning TRUE lets the session end.
            return TRUE;
        case WM_DESTROY:
            // This stops the timer, removes the tray icon and ends the message loop.
            StopTimer();
            tiTrayIconEnv.Deactivate();
            PostQuitMessage(0);
            return 0;
        case WM_TIMER:
            if (wParam == kTimerId) tmrTimerTimer();
            return 0;
        case WM_DROPFILES: {
            const auto drop = reinterpret_cast<HDROP>(wParam);
            char path[MAX_PATH * 2] = "";
            // Only the first dropped file is taken. DragQueryFileA returns 0 when it copies
            // nothing.
            const bool named = DragQueryFileA(drop, 0, path, sizeof path) > 0;
            // The drop's memory is released before the path is used, because the path is already
            // copied.
            DragFinish(drop);
            if (named) TakePickedInput(path);
            return 0;
        }
        case kTrayMessage:
            // For the tray callback, lParam carries the mouse message. Only a left double-click
            // restores the window.
            if (lParam == WM_LBUTTONDBLCLK) tiTrayIconEnvDblClick();
            return 0;
        case kInputLeftMessage:
            // The flag lets a button click that was already queued run the check first. Whichever
            // of the two comes first clears the flag.
            inputExitPending_ = true;
            PostMessageA(hwnd_, kRunInputExitMessage, 0, 0);
            return 0;
        case kRunInputExitMessage:
            RunPendingInputExit();
            return 0;
        case kOpenStartFileMessage:
            TakePickedInput(startFile_);
            return 0;
        default:
            // RegisterWindowMessageA returns 0 on failure, so the 0 test keeps WM_NULL from
            // matching.
            if (message == taskbarCreatedMessage_ && message != 0) {
                tiTrayIconEnv.TaskbarCreated();
                return 0;
            }
            break;
    }
    handled = false;
    return 0;
}

void TfrmMainForm::HandleCommand(int id, int code) {
    if (id == IDC_ED_MAX_OUTPUT_SIZE && code == EN_KILLFOCUS) {
        // The field shows the whole number the run will use.
        const std::string text = std::to_string(MaxSizeFromField(WindowText(Item(id))));
        SetWindowTextA(Item(id), text.c_str());
        return;
    }
    // Any notification other than a click is ignored.
    if (code != BN_CLICKED) return;
    switch (id) {
        case IDC_BT_INPUT_BROWSE:
        case IDC_BT_OUTPUT_BROWSE:
        case IDC_BT_DEFINE_IRRELEVANT:
        case IDC_BT_MORE_SETTINGS:
        case IDC_BT_OPTIMIZATION:
        case IDC_BT_HELP:
        case IDC_BT_ERASE_JDE_DEBUG_LOG:
        case IDC_BT_OPEN_DEBUG_LOG:
            // If the exit check asked about the output name, the click is dropped and the user
            // clicks again.
            if (RunPendingInputExit()) return;
            break;
        case IDC_RB_DEBUGGING_ON:
        case IDC_RB_DEBUGGING_OFF:
            if (RunPendingInputExit()) {
                // The click has already moved the radio buttons, so they are set back to
                // debugButtonSelected_.
                RestoreDebugButtons();
                return;
            }
            break;
        default:
            return;
    }
    switch (id) {
        case IDC_BT_INPUT_BROWSE: BrowseInput(); break;
        case IDC_BT_OUTPUT_BROWSE: BrowseOutput(); break;
        case IDC_BT_DEFINE_IRRELEVANT: btDefineIrrelevantClick(); break;
        case IDC_BT_MORE_SETTINGS: btFunctionsExtraInfoSettingsClick(); break;
        case IDC_BT_OPTIMIZATION: btOptimizationClick(); break;
        case IDC_BT_HELP: btHelpClick(); break;
        case IDC_BT_ERASE_JDE_DEBUG_LOG: btEraseJdeDebugLogClick(); break;
        case IDC_BT_OPEN_DEBUG_LOG: btOpenDebuglogClick(); break;
        case IDC_RB_DEBUGGING_ON: SelectDebugButton(true); break;
        case IDC_RB_DEBUGGING_OFF: SelectDebugButton(false); break;
        default: break;
    }
}

void TfrmMainForm::FormActivate() {
    // The minimise handler is installed again on each activation.
    Application::SetMinimizeHandler([this] { HideToTray(); });
    if (!firstActivation) return;
    firstActivation = false;
    RECT window;
    GetWindowRect(hwnd_, &window);
    // The settings are loaded only once, with the window's present position passed in.
    ApplySettings(LoadSettings(window.left, window.top));
    // This is posted so the start file is taken after the settings and their folders have been
    // applied.
    if (!startFile_.empty()) PostMessageA(hwnd_, kOpenStartFileMessage, 0, 0);
}

// The close is never refused: a save that fails shows its error, and the
// window closes all the same.
void TfrmMainForm::FormCloseQuery() {
    SaveCurrentSettings();
    tiTrayIconEnv.Deactivate();
}

void TfrmMainForm::SaveCurrentSettings() {
    try {
        // SaveSettings errors are shown, not thrown, so neither a close nor the end of a session
        // is stopped.
        SaveSettings(CurrentSettings());
    } catch (const std::exception& error) {
        ShowStandardError(error.what());
    }
}

void TfrmMainForm::HideToTray() {
    // This is the same rule as FormHide: the taskbar button goes only when HidesTaskbarButton says
    // so for the tray's state.
    if (HidesTaskbarButton(tiTrayIconEnv.Active())) Application::HideTaskbarButton();
}

void TfrmMainForm::FormHide() {
    if (HidesTaskbarButton(tiTrayIconEnv.Active())) Application::HideTaskbarButton();
}

void TfrmMainForm::RestoreFromTray() {
    Application::Restore();
    Application::BringToFront();
    // FormActivate runs again to put the minimise handler back. It no longer loads settings.
    FormActivate();
}

void TfrmMainForm::tiTrayIconEnvDblClick() { RestoreFromTray(); }

void TfrmMainForm::OfferDefaultOutputName(const std::string& name) {
    const int answer = MessageBoxA(hwnd_, "Do you wish to assign default output filename?", "Output file",
                                   MB_YESNO | MB_ICONQUESTION);
    // Yes puts DefaultOutputName's result into the output field; No leaves the field as it is.
    if (answer == IDYES) SetWindowTextA(Item(IDC_ED_OUTPUT_FILE), DefaultOutputName(name).c_str());
}

// This returns true only when the question was asked, and HandleCommand then drops the click.
bool TfrmMainForm::edInputFileExit() {
    const std::string input = WindowText(Item(IDC_ED_INPUT_FILE));
    if (!OffersOutputNameOnExit(input, WindowText(Item(IDC_ED_OUTPUT_FILE)), FileExists)) return false;
    OfferDefaultOutputName(input);
    return true;
}

bool TfrmMainForm::RunPendingInputExit() {
    if (!inputExitPending_) return false;
    // The flag is cleared before the check, so a second call does nothing.
    inputExitPending_ = false;
    return edInputFileExit();
}

void TfrmMainForm::edInputFileAfterDialog(const std::optional<std::string>& picked) {
    // This asks after every browse, Cancel included, about the name that NameAfterBrowse picks
    // from the result and the field's text.
    OfferDefaultOutputName(NameAfterBrowse(picked, WindowText(Item(IDC_ED_INPUT_FILE))));
}

namespace {

// Runs a file dialog over `owner`; the file picked, or nothing after Cancel.
std::optional<std::string> PickFile(HWND owner, bool save, const char* title, const char* filter,
                                    const std::string& folder, DWORD filterIndex = 2) {
    // The file name is limited to 2 * MAX_PATH characters, and nMaxFile below gives the dialog
    // that same size.
    char file[MAX_PATH * 2] = "";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The filter pairs are separated by nulls. The literal's own closing null supplies the second
    // null that ends the list.
    dialog.lpstrFilter = filter;
    // The filter index is 1-based. The default of 2 selects the second pair, the log files, and
    // SearchDebugLog passes 1.
    dialog.nFilterIndex = filterIndex;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title;
    // The dialog adds ".log" when the typed name has no extension.
    dialog.lpstrDefExt = "log";
    // A save asks before overwriting a file; an open requires the file to exist.
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL picked = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    if (!picked) return std::nullopt;
    return std::string(file);
}

}  // namespace

void TfrmMainForm::BrowseInput() {
    // BrowseStartFolder chooses the folder the dialog opens in, from the field's text and the
    // folder remembered before.
    inputFolder_ = BrowseStartFolder(WindowText(Item(IDC_ED_INPUT_FILE)), inputFolder_, FolderExists);
    const std::optional<std::string> picked =
        PickFile(hwnd_, false, "Open Log File", "All files (*.*)\0*.*\0Log Files\0*.log\0", inputFolder_);
    edInputFileAfterDialog(picked);
    if (!picked) return;
    SetWindowTextA(Item(IDC_ED_INPUT_FILE), FieldTextForFile(*picked).c_str());
    // The remembered folder is saved as SourcePath by CurrentSettings.
    inputFolder_ = FolderOfFile(*picked);
}

void TfrmMainForm::BrowseOutput() {
    outputFolder_ = BrowseStartFolder(WindowText(Item(IDC_ED_OUTPUT_FILE)), outputFolder_, FolderExists);
    const std::optional<std::string> picked =
        PickFile(hwnd_, true, "Choose output file", "All files (*.*)\0*.*\0Log files\0*.log\0", outputFolder_);
    if (!picked) return;
    SetWindowTextA(Item(IDC_ED_OUTPUT_FILE), FieldTextForFile(*picked).c_str());
    outputFolder_ = FolderOfFile(*picked);
}

void TfrmMainForm::TakePickedInput(const std::string& path) {
    // Paths that AcceptsAsInput rejects are ignored silently.
    if (!AcceptsAsInput(path, FileExists)) return;
    // This brings the window forward for a file dropped from another program.
    SetForegroundWindow(hwnd_);
    edInputFileAfterDialog(path);
    SetWindowTextA(Item(IDC_ED_INPUT_FILE), FieldTextForFile(path).c_str());
    inputFolder_ = FolderOfFile(path);
}

void TfrmMainForm::btHelpClick() { OpenInBrowser(hwnd_, HelpPageAddress(ExecutableFolder()), SW_SHOWNORMAL); }

void TfrmMainForm::btFunctionsExtraInfoSettingsClick() {
    EditAdditionalSettings(ProcessExtraSettings());
    // When ShowEnvironment has been turned off, the tray icon goes at once rather than on the next
    // tick.
    if (!ProcessExtraSettings().ShowEnvironment) tiTrayIconEnv.Deactivate();
}

void TfrmMainForm::btDefineIrrelevantClick() {
    const std::string list = PatternFileToEdit(IrrelevantFilePath(), InstalledIrrelevantFilePath());
    // The "open" verb opens the pattern file with the program registered for its type.
    ShellExecuteA(hwnd_, "open", list.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Controls are set only when they change: a second's update that repaints
// nothing does not flicker.
void ShowText(HWND control, const std::string& text) {
    // Comparing first means a second whose values do not change repaints nothing.
    if (WindowText(control) != text) SetWindowTextA(control, text.c_str());
}

}  // namespace

// Each second: the local trace's size, the debug switch and the current
// environment, all read anew.
void TfrmMainForm::tmrTimerTimer() {
    // The client view is read anew each tick from the ini file at JdeIniPath.
    const ClientView view = ReadClientView(JdeIniPath());
    ShowText(Item(IDC_LB_JDE_DEBUG_SIZE), view.sizeText);
    // Both trace buttons follow view.traceActions.
    EnableWindow(Item(IDC_BT_ERASE_JDE_DEBUG_LOG), view.traceActions);
    EnableWindow(Item(IDC_BT_OPEN_DEBUG_LOG), view.traceActions);
    ShowDebugSwitch(view.debugOn);
    char panel[256] = "";
    SendMessageA(sbStatus, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(panel));
    // Panel 1 is rewritten only when its text differs, read back through a 256-character buffer.
    if (view.panelText != panel)
        SendMessageA(sbStatus, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(view.panelText.c_str()));
    // The title goes on the application window, not on this form.
    ShowText(Application::Handle(), view.title);
    ShowEnvironmentInTray(view.environment);
}

void TfrmMainForm::ShowDebugSwitch(bool on) {
    // The flag keeps SwitchDebug from writing while the radio buttons follow the ini file.
    updatingDebugButtons = true;
    SelectDebugButton(on);
    updatingDebugButtons = false;
}

void TfrmMainForm::SelectDebugButton(bool on) {
    SetChecked(Item(IDC_RB_DEBUGGING_ON), on);
    SetChecked(Item(IDC_RB_DEBUGGING_OFF), !on);
    // The handlers run only when the selection really changes, so repeated ticks with the same
    // state do nothing.
    if (debugButtonSelected_ == on) return;
    debugButtonSelected_ = on;
    if (on) {
        ClickDebuggingOnClick();
    } else {
        rbDebuggingOffClick();
    }
}

void TfrmMainForm::RestoreDebugButtons() {
    SetChecked(Item(IDC_RB_DEBUGGING_ON), debugButtonSelected_ == true);
    SetChecked(Item(IDC_RB_DEBUGGING_OFF), debugButtonSelected_ == false);
}

void TfrmMainForm::ClickDebuggingOnClick() { SwitchDebug(true); }

void TfrmMainForm::rbDebuggingOffClick() { SwitchDebug(false); }

void TfrmMainForm::SwitchDebug(bool on) {
    // The periodic update's own selections write nothing.
    if (updatingDebugButtons) return;
    const bool timerWasRunning = timerRunning_;
    // MessageBox runs its own message loop, which would still deliver timer ticks, so the timer is
    // stopped while the ini is written and the message is shown.
    StopTimer();
    try {
        IniFile jdeIni(JdeIniPath());
        if (on) {
            SwitchDebugOn(jdeIni);
        } else {
            SwitchDebugOff(jdeIni);
        }
        MessageBoxA(hwnd_, std::string(kSwitchTakesEffectLater).c_str(), UnscrambleToBuffer(MessageCaption),
                    MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception& error) {
        ShowStandardError(error.what());
    }
    // The timer restarts only if it was running before, even when the switch failed.
    if (timerWasRunning) StartTimer();
}

void TfrmMainForm::ShowEnvironmentInTray(const std::string& environment) {
    // NextTrayStep decides from the environment, the ShowEnvironment setting and the last
    // environment drawn.
    const TrayStep step = NextTrayStep(environment, ProcessExtraSettings().ShowEnvironment, lastShownEnvironment);
    if (!step.redraw) return;
    const HICON icon = DrawEnvironmentIcon(step.label);
    // The icon is hidden before it is changed. The old icon is destroyed only after the tray has
    // the new one, and environmentIcon_ owns the new one until the next redraw.
    tiTrayIconEnv.Deactivate();
    tiTrayIconEnv.SetIcon(icon);
    if (environmentIcon_) DestroyIcon(environmentIcon_);
    environmentIcon_ = icon;
    if (step.show) {
        tiTrayIconEnv.SetHint(step.hint);
        tiTrayIconEnv.Activate();
    }
    // A window minimised to the tray must not lose its way back with the icon.
    if (Application::InTrayOnly() && !HidesTaskbarButton(tiTrayIconEnv.Active())) Application::ShowTaskbarButton();
}

std::optional<std::string> TfrmMainForm::SearchDebugLog() {
    // When no folder is remembered, the search starts at C:\.
    if (debugLogFolder_.empty()) debugLogFolder_ = "C:\\";
    return PickFile(hwnd_, false, "Find jdedebug.log", "Jdedebug.log\0jdedebug.log\0All files\0*.*\0", debugLogFolder_,
                    1);
}

void TfrmMainForm::btEraseJdeDebugLogClick() {
    const std::optional<std::string> trace =
        TraceToErase(FindDebugLog(IniFile(JdeIniPath())), FileExists, [this] { return SearchDebugLog(); });
    if (!trace) return;
    std::string reason;
    if (!EraseDebugLog(*trace, reason))
        MessageBoxA(hwnd_, "Couldn't rewrite the Jdedebug.log", "Error", MB_OK | MB_ICONWARNING);
}

void TfrmMainForm::btOpenDebuglogClick() {
    const std::string trace = FindDebugLog(IniFile(JdeIniPath()));
    // With no trace found, nothing is opened.
    if (!trace.empty()) ShellExecuteA(hwnd_, "open", trace.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The run holds this thread until it is over, as the command line's does;
// the progress step keeps the window painted and looks at the message queue,
// so that Windows does not take the window for hung.
void TfrmMainForm::btOptimizationClick() {
    // The five field texts are read once, before the run starts.
    const RunFieldTexts texts{WindowText(Item(IDC_ED_INPUT_FILE)), WindowText(Item(IDC_ED_OUTPUT_FILE)),
                              WindowText(Item(IDC_ED_MAX_OUTPUT_SIZE)), WindowText(Item(IDC_ED_TIME_FROM)),
                              WindowText(Item(IDC_ED_TEXT_FROM))};
    const RunPlan plan = PlanRun(RunFieldsFromWindow(texts), CurrentSettings());
    ExtraSettings& extra = ProcessExtraSettings();
    RunObserver observer;
    // The progress step's first argument is ignored; only the text reaches the status bar.
    observer.Progress = [this](int, const std::string& text) { ShowProgress(text); };
    observer.Problem = [this](const RunMessage& problem) { ShowRunMessage(problem, MB_ICONWARNING); };

    // The wait cursor stays until RunOptimization returns, and the previous cursor is put back
    // after.
    const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const RunOutcome outcome = RunOptimization(plan.options, extra, plan.environment, observer);
    SetCursor(cursor);

    // extra is the shared settings object itself, so whatever ApplyUsedSuffixes changes in it is
    // what CurrentSettings saves next.
    ApplyUsedSuffixes(outcome, extra);
    // Notices are shown before the outcome. A completed run opens the results chooser, an empty
    // input says nothing more, and any other status shows its error.
    for (const RunMessage& notice : outcome.notices) ShowRunMessage(notice, MB_ICONINFORMATION);
    switch (outcome.status) {
        case RunStatus::Completed:
            ShowResultsChooser(hwnd_, outcome.results);
            break;
        case RunStatus::EmptyInput:
            break;
        default:
            ShowRunMessage(outcome.error, MB_ICONWARNING);
            break;
    }
}

void TfrmMainForm::ShowProgress(const std::string& text) {
    SendMessageA(sbStatus, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text.c_str()));
    // RDW_UPDATENOW paints the window and its children at once, inside the run.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG waiting;
    // With PM_NOREMOVE the message stays in the queue; the call only looks at it.
    PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE);
}

void TfrmMainForm::ShowRunMessage(const RunMessage& message, UINT icon) {
    MessageBoxA(hwnd_, BoxText(message).c_str(), message.caption.c_str(), MB_OK | icon);
}

Settings TfrmMainForm::CurrentSettings() const {
    Settings settings;
    settings.SourcePath = inputFolder_;
    settings.DestinationPath = outputFolder_;
    RECT window;
    // The window's position is saved; its size is fixed.
    GetWindowRect(hwnd_, &window);
    settings.X = window.left;
    settings.Y = window.top;
    for (const OptimizeBox& box : kOptimizeBoxes) settings.Optimize.*box.field = IsChecked(Item(box.id));
    // This is a copy of the shared extra settings at the moment of the call.
    settings.Extra = ProcessExtraSettings();
    settings.HotSpotsReport = hotSpotsReport_;
    return settings;
}

void TfrmMainForm::ApplySettings(const Settings& settings) {
    inputFolder_ = settings.SourcePath;
    outputFolder_ = settings.DestinationPath;
    for (const OptimizeBox& box : kOptimizeBoxes) SetChecked(Item(box.id), settings.Optimize.*box.field);
    // SWP_NOSIZE moves the window without resizing it.
    SetWindowPos(hwnd_, nullptr, settings.X, settings.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // This replaces the shared extra settings that the dialog and the run use.
    ProcessExtraSettings() = settings.Extra;
    hotSpotsReport_ = settings.HotSpotsReport;
    // This runs last, so the menu checks match both hotSpotsReport_ and the hidden box that were
    // just set.
    ShowSystemMenuChecks();
}
