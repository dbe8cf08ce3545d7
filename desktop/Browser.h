// Opening a web address in the user's browser, as the help buttons do.
#pragma once

#include <windows.h>

#include <string>

// The command that opens files of a type, as the registry holds it.
struct BrowserCommand {
    std::string extension;   // set by the caller, with its leading dot
    std::string fileClass;   // the file class registered for the extension
    std::string program;
    std::string parameters;
};

// The "open" command registered for command.extension. A registry error
// makes it answer not found; it never throws.
bool FindBrowserCommand(BrowserCommand& command);

// Opens a web address with the browser registered for ".html", or hands the
// address to the shell when none is; a failure shows nothing.
void OpenInBrowser(HWND owner, const std::string& address, int showCommand = SW_SHOWNORMAL);
