// The application as Windows sees it: a window of its own that carries the
// taskbar button and the application's title (the taskbar text), owns the
// main window and is minimised in its place; the message loop; the standard
// error box; the process-wide report and tray options.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/ExtraSettings.h"

namespace Application {

void Initialize(HINSTANCE instance, const char* title);
HWND Handle();
void SetTitle(const std::string& title);
void SetMainForm(HWND mainForm);

// The main window's minimise box minimises the application: its window goes
// to the taskbar and the windows it owns are hidden with it. Then the
// minimise handler runs.
void Minimize();
void SetMinimizeHandler(std::function<void()> handler);
// Brings back the application and its windows from the taskbar or the tray.
void Restore();
void BringToFront();
// Hides the taskbar button, hiding the application's window.
void HideTaskbarButton();
// Minimised with its taskbar button hidden: only the tray icon leads back.
bool InTrayOnly();
// Puts the taskbar button of the minimised application back.
void ShowTaskbarButton();

// Shows the main window and handles messages until it is closed.
int Run();

}  // namespace Application

// The box every failure that nothing else handles ends in: its text, the
// application's title and a stop icon.
void ShowStandardError(const std::string& text);

// The report and tray options of the whole process, with their defaults
// from its start.
ExtraSettings& ProcessExtraSettings();
