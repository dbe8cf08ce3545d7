// Sifteron.exe: the desktop program. The application takes its title, then
// the windows are created in their order and live until the process ends;
// the message loop runs until the main window closes.
#include <windows.h>

#include <commctrl.h>
#include <cstdlib>

#include "app/TemporaryFiles.h"
#include "desktop/Application.h"
#include "desktop/FileViewer.h"
#include "desktop/FormFuncExtra.h"
#include "desktop/MainForm.h"
#include "desktop/WhatFilesOpen.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    RemoveTemporaryFilesWhenInterrupted();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Application::Initialize(instance, "Sifteron");

    static TfrmMainForm frmMainForm;
    frmMainForm.Create();
    Application::SetMainForm(frmMainForm.Handle());
    FileViewerForm().Create(Application::Handle());
    ExtraSettingsForm().Create(frmMainForm.Handle());
    WhatFilesOpenForm().Create(frmMainForm.Handle());

    // "Open with", or a trace dropped onto the program's icon.
    if (__argc > 1) frmMainForm.OpenAtStart(__argv[1]);
    return Application::Run();
}
