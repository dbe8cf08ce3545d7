// TfrmMainForm: the application's one visible top-level window. It carries
// the input and output fields and the options of the optimization run, the
// controls of the client's debug log and the status bar; its buttons start
// every job. It loads the settings at its first activation, saves them when
// it closes, and leaves the taskbar for the tray icon when minimised.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/SettingsStore.h"
#include "desktop/Form.h"
#include "desktop/TrayIcon.h"
#include "optimize/OptimizationRun.h"

class TfrmMainForm : public Form {
public:
    // Creates the window (hidden) at its creation position and runs FormCreate.
    void Create();
    // A file named on the command line: it goes into the input field once
    // the settings are loaded, as a file picked in the browse dialog does.
    void OpenAtStart(const std::string& path) { startFile_ = path; }

    // The application's minimise handler.
    void HideToTray();
    void RestoreFromTray();
    void OfferDefaultOutputName(const std::string& name);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void HandleCommand(int id, int code);
    void CreateControls();
    void CreateStatusBar();
    // The system menu's items for the hot-spot page and the reference file,
    // checked as the settings are.
    void AddSystemMenuItems();
    void ShowSystemMenuChecks();

    // Event handlers.
    void FormCreate();
    void FormActivate();
    void FormCloseQuery();
    void FormHide();
    // True when it asked its question.
    bool edInputFileExit();
    void edInputFileAfterDialog(const std::optional<std::string>& picked);
    void btHelpClick();
    void btFunctionsExtraInfoSettingsClick();
    void tiTrayIconEnvDblClick();
    void btOptimizationClick();
    void btDefineIrrelevantClick();
    void tmrTimerTimer();
    void ClickDebuggingOnClick();
    void rbDebuggingOffClick();
    void btEraseJdeDebugLogClick();
    void btOpenDebuglogClick();

    // The debug switch: On or Off written into jde.ini, with the periodic
    // update held off while the file is edited and the message is open.
    void SwitchDebug(bool on);
    // Selects On or Off as a click would, running the handler of a button
    // that becomes selected; a click on the selected one runs nothing.
    void SelectDebugButton(bool on);
    // The switch's state as jde.ini holds it, shown without writing it.
    void ShowDebugSwitch(bool on);
    // Both buttons as they were before a click that was not carried out.
    void RestoreDebugButtons();
    void ShowEnvironmentInTray(const std::string& environment);
    // The search dialog for a trace that is not where it is looked for.
    std::optional<std::string> SearchDebugLog();
    void StartTimer();
    void StopTimer();

    // The browse dialogs of the two file-name fields.
    void BrowseInput();
    void BrowseOutput();
    // A file picked in the input's browse dialog, dropped onto the window or
    // named on the command line.
    void TakePickedInput(const std::string& path);
    // A click that takes the focus from the input field finds the field's
    // exit handling still waiting: it runs first, and when it asked its
    // question the click is dropped.
    bool RunPendingInputExit();

    Settings CurrentSettings() const;
    // A file that cannot be written shows its error; nothing else stops.
    void SaveCurrentSettings();
    void ApplySettings(const Settings& settings);
    void ShowProgress(const std::string& text);
    void ShowRunMessage(const RunMessage& message, UINT icon);

    TrayIcon tiTrayIconEnv;
    // Set while the debug switch's buttons are set from the client's settings.
    bool updatingDebugButtons = false;
    // Which of On and Off is selected; neither at first.
    std::optional<bool> debugButtonSelected_;
    bool timerRunning_ = false;
    HICON environmentIcon_ = nullptr;
    bool hotSpotsReport_ = false;  // the hot-spot page beside the reports
    std::string debugLogFolder_;  // where the trace's search dialog opens
    HWND sbStatus = nullptr;
    std::string inputFolder_{kDefaultFolder};   // SourcePath: where the input's browse dialog opens
    std::string outputFolder_{kDefaultFolder};  // DestinationPath
    std::string startFile_;
    bool inputExitPending_ = false;
    UINT taskbarCreatedMessage_ = 0;
};
