#include "desktop/WhatFilesOpen.h"

#include <shellapi.h>

#include <vector>

#include "app/UnitFunctions.h"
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

constexpr ChooserLine kLines[] = {
    {IDC_CHK_OPTIMIZED_LOG, "Optimized log", "Check to open the output log", IDC_LB_SIZE_LOG},
    {IDC_CHK_FUNCTIONS, "Analysis of BSFNs", "Check to open the BSFN analysis log", IDC_LB_SIZE_BSFNS},
    {IDC_CHK_SQLS, "Analysis of SQLs", "Check to open the SQL analysis log", IDC_LB_SIZE_SQLS},
};

constexpr int kPanelLeft = 8;
constexpr int kPanelTop = 8;
constexpr int kPanelWidth = kClientWidth - 16;
constexpr int kPanelHeight = 108;
constexpr int kFirstLine = kPanelTop + 18;
constexpr int kLinePitch = 28;

std::vector<ControlLayout> ChooserControls() {
    using K = ControlKind;
    std::vector<ControlLayout> controls = {
        {K::Panel, IDC_PN_FILES, "", kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight},
    };
    int top = kFirstLine;
    for (const ChooserLine& line : kLines) {
        controls.push_back({K::CheckBox, line.checkBox, line.caption, kPanelLeft + 14, top, 130, 17, line.hint});
        controls.push_back({K::RightLabel, line.sizeLabel, "", kPanelLeft + kPanelWidth - 14 - 89, top + 2, 89, 13});
        top += kLinePitch;
    }
    controls.push_back({K::DefaultPictureButton, IDOK, "OK", (kClientWidth - 75) / 2, kClientHeight - 8 - 29, 75, 29,
                        nullptr, Glyph::Ok});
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

bool TfrmWhatFilesOpen::Choose(const ChooserRows& rows, ChooserChecks& checked) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const HWND box = Item(kLines[i].checkBox);
        SetChecked(box, rows[i].checked);
        EnableWindow(box, rows[i].enabled);
        SetWindowTextA(Item(kLines[i].sizeLabel), rows[i].sizeText.c_str());
    }
    // Over the middle of the owner.
    RECT owner;
    RECT window;
    GetWindowRect(GetWindow(hwnd_, GW_OWNER), &owner);
    GetWindowRect(hwnd_, &window);
    SetWindowPos(hwnd_, nullptr, (owner.left + owner.right - (window.right - window.left)) / 2,
                 (owner.top + owner.bottom - (window.bottom - window.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const bool ok = ShowModal() == IDOK;
    for (size_t i = 0; i < rows.size(); ++i) checked[i] = IsChecked(Item(kLines[i].checkBox));
    return ok;
}

LRESULT TfrmWhatFilesOpen::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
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
    const ChooserRows rows = ResultsChooserRows({files.outputFile, files.funcsFile, files.sqlsFile}, FileSizeOf);
    ChooserChecks checked{};
    const bool ok = WhatFilesOpenForm().Choose(rows, checked);
    for (const std::string& file : FilesToOpen(rows, checked, ok))
        ShellExecuteA(owner, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
