#include "desktop/FileViewer.h"

#include "desktop/ControlIds.h"

TfrmFileViewer& FileViewerForm() {
    static TfrmFileViewer form;
    return form;
}

void TfrmFileViewer::Create(HWND owner) {
    CreateForm(SIFTERON_FILE_VIEWER_CLASS, "Log Viewer", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, owner,
               CW_USEDEFAULT, CW_USEDEFAULT, 800, 600);
}

LRESULT TfrmFileViewer::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    // Closing it only hides it: it lives as long as the process.
    handled = message == WM_CLOSE;
    if (handled) ShowWindow(hwnd_, SW_HIDE);
    return 0;
}
