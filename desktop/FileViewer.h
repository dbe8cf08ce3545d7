// TfrmFileViewer, the "Log Viewer" window: created at start-up with the
// other windows and kept for the life of the process; nothing shows it yet.
#pragma once

#include <windows.h>

#include "desktop/Form.h"

class TfrmFileViewer : public Form {
public:
    void Create(HWND owner);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
};

TfrmFileViewer& FileViewerForm();
