// TfrmExtraSettings, the Additional Settings dialog: the texts that name the
// report files, what the functions report holds, how SQL statements are
// keyed and reported, and whether the tray shows the current environment.
#pragma once

#include <windows.h>

#include "app/ExtraSettings.h"
#include "desktop/Form.h"

class TfrmExtraSettings : public Form {
public:
    void Create(HWND owner);
    // Shows the dialog over `settings`; OK stores the edited values in it,
    // the texts as they stand, Cancel leaves it as it was.
    void Edit(ExtraSettings& settings);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void CopyIn(const ExtraSettings& settings);
    void CopyOut(ExtraSettings& settings) const;
    void UpdateControlStates();
    void SomethingHasChanged();
    void btHelpClick();
};

// The dialog created at start-up, shown modally by EditAdditionalSettings.
TfrmExtraSettings& ExtraSettingsForm();
void EditAdditionalSettings(ExtraSettings& settings);
