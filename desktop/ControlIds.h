// The window classes and control identifiers of the desktop program. The
// end-to-end test finds the windows and controls by them too.
#pragma once

// Window classes, named after the windows.
#define SIFTERON_APPLICATION_CLASS "TApplication"
#define SIFTERON_MAIN_FORM_CLASS "TfrmMainForm"
#define SIFTERON_FILE_VIEWER_CLASS "TfrmFileViewer"
#define SIFTERON_EXTRA_SETTINGS_CLASS "TfrmExtraSettings"
#define SIFTERON_WHAT_FILES_OPEN_CLASS "TfrmWhatFilesOpen"

// The program's icon in the resources.
#define IDI_SIFTERON 1

// What the tray icon sends the main window, the mouse message in lParam.
#define SIFTERON_TRAY_MESSAGE (WM_APP + 1)

// The items the main window adds to its system menu (multiples of 16 below
// 0xF000, as system commands are).
#define IDM_HOT_SPOT_REPORT 0x0100
#define IDM_BUILD_REF_FILE 0x0110

#ifndef RC_INVOKED

// TfrmMainForm
enum MainFormId {
    IDC_GB_FILE_NAMES = 100,
    IDC_LB_INPUT_FILE,
    IDC_ED_INPUT_FILE,
    IDC_BT_INPUT_BROWSE,
    IDC_GB_OPTIMIZE,
    IDC_LB_OUTPUT_FILE,
    IDC_ED_OUTPUT_FILE,
    IDC_BT_OUTPUT_BROWSE,
    IDC_LB_MAX_SIZE,
    IDC_ED_MAX_OUTPUT_SIZE,
    IDC_LB_KB,
    IDC_LB_TIME_FROM,
    IDC_ED_TIME_FROM,
    IDC_LB_TEXT_FROM,
    IDC_ED_TEXT_FROM,
    IDC_CHK_EXCLUDE_NONSENCE,
    IDC_BT_DEFINE_IRRELEVANT,
    IDC_CHK_EXCLUDE_BSFN_DUMP,
    IDC_CHK_EXCLUDE_TIME,
    IDC_CHK_EXCLUDE_MODULE,
    IDC_CHK_BUILD_REF_FILE,
    IDC_CHK_FUNC_HIERARCHY,
    IDC_CHK_SQL_EXTRA_INFO,
    IDC_BT_MORE_SETTINGS,
    IDC_BT_OPTIMIZATION,
    IDC_GB_SPECIAL,
    IDC_BT_ERASE_JDE_DEBUG_LOG,
    IDC_BT_OPEN_DEBUG_LOG,
    IDC_LB_JDE_DEBUG_SIZE,
    IDC_GB_DEBUGGING,
    IDC_RB_DEBUGGING_ON,
    IDC_RB_DEBUGGING_OFF,
    IDC_BT_HELP,
    IDC_SB_STATUS,
};

// TfrmExtraSettings
enum ExtraSettingsId {
    IDC_GB_FUNCTIONS = 200,
    IDC_LB_FUNCTIONS_NOTE,
    IDC_ED_FUNC_EXTRA_NAME,
    IDC_CHK_EXPORT_ALL_CALLS,
    IDC_CHK_EXPORT_SUMMARY,
    IDC_CHK_EXPORT_CALL_FROM,
    IDC_CHK_EXPORT_CALLED_FUNCS,
    IDC_CHK_SUPPRESS_FAST,
    IDC_GB_SQLS,
    IDC_LB_SQLS_NOTE,
    IDC_ED_SQL_EXTRA_NAME,
    IDC_CHK_SQL_IGNORE_SYSTEM,
    IDC_CHK_SQL_BAD_PERFORMANCE,
    IDC_CHK_SQL_DETAIL_STATEMENTS,
    IDC_CHK_SQL_SHOW_CALLERS,
    IDC_CHK_SQL_EXPORT_FOUND_RECS,
    IDC_GB_OTHER,
    IDC_CHK_DISPLAY_ENV,
    IDC_BT_EXTRA_HELP,
    // The row captions follow their controls' identifiers by this much.
    IDC_ROW_LABEL_OFFSET = 50,
};

// TfrmWhatFilesOpen
enum WhatFilesOpenId {
    IDC_PN_FILES = 300,
    IDC_CHK_OPTIMIZED_LOG,
    IDC_CHK_FUNCTIONS,
    IDC_CHK_SQLS,
    IDC_LB_SIZE_LOG,
    IDC_LB_SIZE_BSFNS,
    IDC_LB_SIZE_SQLS,
    IDC_CHK_HOT_SPOTS,
    IDC_LB_SIZE_HOT_SPOTS,
};

#endif  // RC_INVOKED
