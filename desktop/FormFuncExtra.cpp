/*
 * Builds the modal "Additional Settings" window and runs it over an ExtraSettings record. One
 * table, kRows, drives both the layout and the copying: each row places a caption and either an
 * edit or a check box inside one of three group boxes and points at the matching ExtraSettings
 * member. Edit copies the record into the controls, refreshes the enabled states, centres the
 * window and runs it modally, copying back only on OK. Edits to the text fields and clicks on some
 * of the function check boxes recompute the states through AdditionalSettingsControlStates. Create
 * must have run before Edit.
 */
#include "desktop/FormFuncExtra.h"

#include <vector>

#include "app/AdditionalSettingsRules.h"
#include "app/FileSystem.h"
#include "app/MainFormRules.h"
#include "desktop/Browser.h"
#include "desktop/ControlIds.h"

namespace {

// The buttons are laid out from the bottom-right corner of this client size.
constexpr int kClientWidth = 639;
constexpr int kClientHeight = 290;

// Where the rows sit in their groups: the first row's top, the distance
// between rows, the caption's left edge (and that of an indented one) and
// the column of the controls.
constexpr int kFirstRow = 58;
constexpr int kRowPitch = 24;
constexpr int kCaptionLeft = 12;
constexpr int kIndent = 16;

struct Group {
    int id;
    const char* caption;
    int left, top, width, height;
    int controlColumn;
};

// controlColumn is measured from the group's left edge, not from the window's.
constexpr Group kFunctionsGroup{IDC_GB_FUNCTIONS, " Functions extra info ", 8, 8, 305, 209, 200};
constexpr Group kSqlGroup{IDC_GB_SQLS, " SQL Statements extra info ", 328, 8, 305, 209, 200};
constexpr Group kOtherGroup{IDC_GB_OTHER, " Other settings ", 8, 224, 305, 57, 222};

// One row: its caption at the left, its control at the group's column.
struct Row {
    const Group& group;
    int row;
    bool indented;
    const char* caption;
    int id;
    const char* hint;
    // Each row sets exactly one of text and flag. CopyIn and CopyOut pick the edit when text is
    // set and otherwise use flag.
    std::string ExtraSettings::*text;  // a text field, or
    bool ExtraSettings::*flag;         // a check box
};

const Row kRows[] = {
    {kFunctionsGroup, 0, false, "Filename additional text:", IDC_ED_FUNC_EXTRA_NAME,
     "This tex will be added to filename", &ExtraSettings::FuncAddText, nullptr},
    {kFunctionsGroup, 1, false, "Export all calls:", IDC_CHK_EXPORT_ALL_CALLS,
     "Each call of a function will be separately exported", nullptr, &ExtraSettings::ExportAllFuncCalls},
    {kFunctionsGroup, 2, false, "Export (summary):", IDC_CHK_EXPORT_SUMMARY,
     "Summary information for each function will be exported", nullptr, &ExtraSettings::ExportFuncSummary},
    {kFunctionsGroup, 3, true, "Export list of calling funcs:", IDC_CHK_EXPORT_CALL_FROM,
     "For each function a list all callers will be exported", nullptr, &ExtraSettings::ExportCallFrom},
    {kFunctionsGroup, 4, true, "Export list of called funcs:", IDC_CHK_EXPORT_CALLED_FUNCS,
     "For each function a list of called subfunctions will be exported", nullptr, &ExtraSettings::ExportCalledFuncs},
    {kFunctionsGroup, 5, true, "Only funcs with bad performance:", IDC_CHK_SUPPRESS_FAST,
     "Only functions impacting performance will be exported", nullptr, &ExtraSettings::SuppressFastFunctions},
    {kSqlGroup, 0, false, "Filename additional text:", IDC_ED_SQL_EXTRA_NAME, "This tex will be added to filename",
     &ExtraSettings::SQLsAddText, nullptr},
    {kSqlGroup, 1, false, "Ignore system tables (F9*+F009*):", IDC_CHK_SQL_IGNORE_SYSTEM,
     "Do not export SQL statements for system tables", nullptr, &ExtraSettings::SQL_IgnoreSystemTables},
    {kSqlGroup, 2, false, "Only SQLs with bad performance:", IDC_CHK_SQL_BAD_PERFORMANCE,
     "Export only SQL statements impacting performance", nullptr, &ExtraSettings::SQL_SuppressFast},
    {kSqlGroup, 3, false, "Generate detail statements:", IDC_CHK_SQL_DETAIL_STATEMENTS,
     "Check to generate more detail info about each SQL statement", nullptr, &ExtraSettings::SQL_DetailStatements},
    {kSqlGroup, 4, false, "Export calling function list:", IDC_CHK_SQL_SHOW_CALLERS,
     "For each SQL statement expot list of function executing it", nullptr, &ExtraSettings::SQL_ShowCallFuncsList},
    {kSqlGroup, 5, false, "Export found / not found records:", IDC_CHK_SQL_EXPORT_FOUND_RECS,
     "Export number of SQL statements that found/not found a record", nullptr, &ExtraSettings::SQL_ShowNumOfRecs},
    {kOtherGroup, 0, false, "Display current environment in tray bar:", IDC_CHK_DISPLAY_ENV,
     "Check to displa current environment in tray bar", nullptr, &ExtraSettings::ShowEnvironment},
};

// The rows that only count while the summary is exported.
constexpr int kSummaryDetails[] = {IDC_CHK_EXPORT_CALL_FROM, IDC_CHK_EXPORT_CALLED_FUNCS, IDC_CHK_SUPPRESS_FAST};

using K = ControlKind;

ControlLayout GroupBoxOf(const Group& group) {
    return {K::GroupBox, group.id, group.caption, group.left, group.top, group.width, group.height};
}

// The controls in tab order: each group's note, then its rows; the buttons last.
std::vector<ControlLayout> ExtraSettingsControls() {
    // The group boxes come first here, but AddControls creates areas only after all other
    // controls, so they take no place in the tab order.
    std::vector<ControlLayout> controls = {
        GroupBoxOf(kFunctionsGroup),
        GroupBoxOf(kSqlGroup),
        GroupBoxOf(kOtherGroup),
    };
    const Group* previous = nullptr;
    for (const Row& row : kRows) {
        const Group& group = row.group;
        // The note is added once, when the first row of a new group is met, so the rows of each
        // group must be contiguous in kRows.
        if (previous != &group) {
            if (&group == &kFunctionsGroup) {
                controls.push_back({K::WrappedLabel, IDC_LB_FUNCTIONS_NOTE,
                                    "These settings are related to special export of functions' list",
                                    group.left + 12, group.top + 20, group.width - 24, 28});
            } else if (&group == &kSqlGroup) {
                controls.push_back({K::CentredWrappedLabel, IDC_LB_SQLS_NOTE,
                                    "These settings are related to special export of SQLs list", group.left + 12,
                                    group.top + 20, group.width - 24, 28});
            }
            previous = &group;
        }
        // A group without a note starts its rows right below its caption.
        const int firstRow = &group == &kOtherGroup ? 24 : kFirstRow;
        // For example, row 3 of the Functions group gives a top of 8 + 58 + 3 * 24 = 138, an
        // indented caption left of 8 + 12 + 16 = 36, and a column of 8 + 200 = 208.
        const int top = group.top + firstRow + row.row * kRowPitch;
        const int captionLeft = group.left + kCaptionLeft + (row.indented ? kIndent : 0);
        const int column = group.left + group.controlColumn;
        // The caption's id is the row's control id plus a fixed offset. It sits 3 pixels lower to
        // line its text up with the control and ends 4 pixels before the column; in the example
        // above its width is 208 - 36 - 4 = 168.
        controls.push_back({K::Label, row.id + IDC_ROW_LABEL_OFFSET, row.caption, captionLeft, top + 3,
                            column - captionLeft - 4, 13});
        if (row.text) {
            controls.push_back({K::Edit, row.id, "", column, top - 1, 73, 21, row.hint});
        } else {
            controls.push_back({K::CheckBox, row.id, "", column, top + 1, 15, 17, row.hint});
        }
    }
    // With a 639 by 290 client area, the buttons' top is 290 - 8 - 25 = 257, Cancel's left is 639
    // - 8 - 75 = 556, OK's left is 556 - 8 - 75 = 473, and the help button's left is 473 - 8 - 25
    // = 440.
    constexpr int kButtonsTop = kClientHeight - 8 - 25;
    constexpr int kCancelLeft = kClientWidth - 8 - 75;
    constexpr int kOkLeft = kCancelLeft - 8 - 75;
    controls.push_back({K::PictureButton, IDC_BT_EXTRA_HELP, "", kOkLeft - 8 - 25, kButtonsTop, 25, 25, "Online help",
                        Glyph::Help});
    controls.push_back({K::DefaultButton, IDOK, "OK", kOkLeft, kButtonsTop, 75, 25});
    controls.push_back({K::Button, IDCANCEL, "Cancel", kCancelLeft, kButtonsTop, 75, 25});
    return controls;
}

}  // namespace

TfrmExtraSettings& ExtraSettingsForm() {
    static TfrmExtraSettings form;
    return form;
}

void EditAdditionalSettings(ExtraSettings& settings) { ExtraSettingsForm().Edit(settings); }

void TfrmExtraSettings::Create(HWND owner) {
    CreateForm(SIFTERON_EXTRA_SETTINGS_CLASS, "Additional Settings", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN,
               WS_EX_DLGMODALFRAME, owner, 0, 0, kClientWidth, kClientHeight);
    AddControls(ExtraSettingsControls());
}

void TfrmExtraSettings::Edit(ExtraSettings& settings) {
    // The values are copied in first because UpdateControlStates reads them from the controls.
    CopyIn(settings);
    UpdateControlStates();
    RECT window;
    GetWindowRect(hwnd_, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Centres the window on the primary screen without resizing it; for example, a 1920-pixel-wide
    // screen and a 660-pixel window give a left edge of (1920 - 660) / 2 = 630.
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // When the window ends any other way, the record is left untouched.
    if (ShowModal() == IDOK) CopyOut(settings);
}

void TfrmExtraSettings::CopyIn(const ExtraSettings& settings) {
    for (const Row& row : kRows) {
        if (row.text) {
            SetWindowTextA(Item(row.id), (settings.*row.text).c_str());
        } else {
            SetChecked(Item(row.id), settings.*row.flag);
        }
    }
}

// Disabled check boxes count as they stand.
void TfrmExtraSettings::CopyOut(ExtraSettings& settings) const {
    for (const Row& row : kRows) {
        if (row.text) {
            settings.*row.text = WindowText(Item(row.id));
        } else {
            settings.*row.flag = IsChecked(Item(row.id));
        }
    }
}

void TfrmExtraSettings::UpdateControlStates() {
    // The states come from what the controls show right now, not from the record, so they follow
    // unsaved edits.
    const AdditionalSettingsStates states = AdditionalSettingsControlStates(
        WindowText(Item(IDC_ED_FUNC_EXTRA_NAME)), IsChecked(Item(IDC_CHK_EXPORT_SUMMARY)));
    EnableWindow(Item(IDOK), states.okEnabled);
    // Disabling a detail check box keeps its check mark, which CopyOut then saves as it stands.
    for (const int id : kSummaryDetails) EnableWindow(Item(id), states.summaryDetailsEnabled);
}

void TfrmExtraSettings::SomethingHasChanged() { UpdateControlStates(); }

void TfrmExtraSettings::btHelpClick() {
    // Builds the help page address from the executable's folder and the topic name, and opens it
    // in a browser.
    OpenInBrowser(hwnd_, HelpPageAddress(ExecutableFolder(), "AdditionalExport"), SW_SHOWNORMAL);
}

LRESULT TfrmExtraSettings::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    // Only WM_COMMAND is handled here; every other message goes on to the default handling, and
    // every command is consumed.
    if (message != WM_COMMAND) {
        handled = false;
        return 0;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
        case IDC_ED_FUNC_EXTRA_NAME:
        case IDC_ED_SQL_EXTRA_NAME:
            if (code == EN_CHANGE) SomethingHasChanged();
            break;
        case IDC_CHK_EXPORT_ALL_CALLS:
        case IDC_CHK_EXPORT_SUMMARY:
        case IDC_CHK_EXPORT_CALL_FROM:
        case IDC_CHK_EXPORT_CALLED_FUNCS:
            if (code == BN_CLICKED) SomethingHasChanged();
            break;
        case IDC_BT_EXTRA_HELP:
            if (code == BN_CLICKED) btHelpClick();
            break;
        case IDOK:
            // Enter reaches here too; a disabled OK takes nothing.
            if (IsWindowEnabled(Item(IDOK))) EndModal(IDOK);
            break;
        case IDCANCEL:
            // Esc, the Cancel button and closing the window all end the loop with IDCANCEL.
            EndModal(IDCANCEL);
            break;
        default:
            break;
    }
    handled = true;
    return 0;
}
