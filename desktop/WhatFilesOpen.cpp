/*
 * Builds the results chooser from a fixed table of four check-box lines, each with a size label,
 * shows it modally with the rows filled in, and opens the checked files afterwards. Create must
 * run before Choose because it makes the window and its controls. Choose then fills each line and
 * shows or hides it. FitLines resizes the panel, moves OK and centres the dialog for the count of
 * shown lines, and the checks are read back after the modal loop. ShowResultsChooser builds the
 * rows from a run's four result files and hands the chosen ones to the browser or the shell.
 */
#include "desktop/WhatFilesOpen.h"

#include <shellapi.h>

#include <vector>

#include "app/MainFormRules.h"
#include "app/UnitFunctions.h"
#include "desktop/Browser.h"
#include "desktop/ControlIds.h"

namespace {

constexpr int kClientWidth = 257;
constexpr int kClientHeight = 161;

struct ChooserLine {
    int checkBox;
    const char* caption;
    const char* hint;
    int sizeLabel;
};

// Row i of a ChooserRows is matched to entry i here, so these lines follow the order of the four
// files that ShowResultsChooser gives ResultsChooserRows.
constexpr ChooserLine kLines[] = {
    {IDC_CHK_OPTIMIZED_LOG, "Optimized log", "Check to open the output log", IDC_LB_SIZE_LOG},
    {IDC_CHK_FUNCTIONS, "Analysis of BSFNs", "Check to open the BSFN analysis log", IDC_LB_SIZE_BSFNS},
    {IDC_CHK_SQLS, "Analysis of SQLs", "Check to open the SQL analysis log", IDC_LB_SIZE_SQLS},
    // Shown only after a run that wrote the page; the dialog grows by a line.
    {IDC_CHK_HOT_SPOTS, "Hot-spot report", "Check to open the hot-spot page in the browser", IDC_LB_SIZE_HOT_SPOTS},
};

constexpr int kPanelLeft = 8;
constexpr int kPanelTop = 8;
constexpr int kPanelWidth = kClientWidth - 16;
constexpr int kFirstLine = kPanelTop + 18;
constexpr int kLinePitch = 28;
// The panel with three lines; each further line adds a pitch to it and to the dialog.
constexpr int kPanelHeight = 108;
constexpr int kOkButtonHeight = 29;
constexpr int kOkButtonBelow = 8;  // from the OK button to the bottom edge

std::vector<ControlLayout> ChooserControls() {
    using K = ControlKind;
    std::vector<ControlLayout> controls = {
        {K::Panel, IDC_PN_FILES, "", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
    };
    int top = kFirstLine;
    for (const ChooserLine& line : kLines) {
        controls.push_back({K::CheckBox, line.checkBox, line.caption, kPanelLeft + 14, top, 130, 17, line.hint});
        // The size label sits 14 inside the panel's right edge and 2 lower than its check box; its
        // left is 8 + 241 - 14 - 89 = 146.
        controls.push_back({K::RightLabel, line.sizeLabel, "", kPanelLeft + kPanelWidth - 14 - 89, top + 2, 89, 13});
        top += kLinePitch;
    }
    // Centred across the client: (257 - 75) / 2 = 91; its top is 161 - 8 - 29 = 124.
    controls.push_back({K::DefaultPictureButton, IDOK, "OK", (kClientWidth - 75) / 2,
                        kClientHeight - kOkButtonBelow - kOkButtonHeight, 75, kOkButtonHeight, nullptr, Glyph::Ok});
    return controls;
}

}  // namespace

TfrmWhatFilesOpen& WhatFilesOpenForm() {
    static TfrmWhatFilesOpen form;
    return form;
}

void TfrmWhatFilesOpen::Create(HWND owner) {
    CreateForm(SIFTERON_WHAT_FILES_OPEN_CLASS, "Choose files to open",
               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, owner, 0, 0, kClientWidth,
               kClientHeight);
    AddControls(ChooserControls());
    // Enter presses OK wherever the focus is.
    SendMessageA(hwnd_, DM_SETDEFID, IDOK, 0);
}

void TfrmWhatFilesOpen::FitLines(size_t lines) {
    // With three lines extra is 0; with four it is 28, which makes the panel 136 high, puts OK's
    // top at 152 and makes the client 189 high.
    const int extra = static_cast<int>(lines - 3) * kLinePitch;
    SetWindowPos(Item(IDC_PN_FILES), nullptr, 0, 0, kPanelWidth, kPanelHeight + extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT ok = ControlRect(Item(IDOK));
    SetWindowPos(Item(IDOK), nullptr, ok.left, kClientHeight + extra - kOkButtonBelow - kOkButtonHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // AdjustWindowRectEx turns the client size into the outer size for the window's own styles, so
    // the client area gets exactly the height computed above.
    RECT frame{0, 0, kClientWidth, kClientHeight + extra};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_EXSTYLE)));
    // Over the middle of the owner.
    RECT owner;
    GetWindowRect(GetWindow(hwnd_, GW_OWNER), &owner);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the owner's window rectangle by averaging its opposite edges and subtracting the
    // frame's size.
    SetWindowPos(hwnd_, nullptr, (owner.left + owner.right - width) / 2, (owner.top + owner.bottom - height) / 2,
                 width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TfrmWhatFilesOpen::Choose(const ChooserRows& rows, ChooserChecks& checked) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const HWND box = Item(kLines[i].checkBox);
        SetChecked(box, rows[i].checked);
        EnableWindow(box, rows[i].enabled);
        SetWindowTextA(Item(kLines[i].sizeLabel), rows[i].sizeText.c_str());
        // A hidden row is still checked, enabled and labelled like the others, and its state is
        // read back below too.
        for (const HWND control : {box, Item(kLines[i].sizeLabel)}) ShowWindow(control, rows[i].shown ? SW_SHOW : SW_HIDE);
    }
    FitLines(ShownRowCount(rows));
    const bool ok = ShowModal() == IDOK;
    // The checks are read back after Cancel as well; FilesToOpen receives ok beside them.
    for (size_t i = 0; i < rows.size(); ++i) checked[i] = IsChecked(Item(kLines[i].checkBox));
    return ok;
}

LRESULT TfrmWhatFilesOpen::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    // Only WM_COMMAND is claimed. IDOK and IDCANCEL end the modal loop with that id as the result,
    // and other command ids do nothing.
    handled = message == WM_COMMAND;
    if (!handled) return 0;
    switch (LOWORD(wParam)) {
        case IDOK: EndModal(IDOK); break;
        case IDCANCEL: EndModal(IDCANCEL); break;
        default: break;
    }
    return 0;
}

void ShowResultsChooser(HWND owner, const ResultFiles& files) {
    const ChooserRows rows = ResultsChooserRows(
        {files.outputFile, files.funcsFile, files.sqlsFile, files.hotSpotsFile}, FileSizeOf);
    ChooserChecks checked{};
    const bool ok = WhatFilesOpenForm().Choose(rows, checked);
    for (const FileToOpen& file : FilesToOpen(rows, checked, ok)) {
        // A file flagged inBrowser goes to OpenInBrowser as the address FileAddress makes of it;
        // any other file goes to the shell's open verb.
        if (file.inBrowser) {
            OpenInBrowser(owner, FileAddress(file.file), SW_SHOWNORMAL);
        } else {
            ShellExecuteA(owner, "open", file.file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
}
