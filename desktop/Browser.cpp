/*
 * Looks up the "open" command registered in HKEY_CLASSES_ROOT for a file extension, and uses the
 * one for ".html" to open a web address. When no program is found, the address itself goes to the
 * shell.
 */
#include "desktop/Browser.h"

#include <shellapi.h>

#include "app/Registry_win.h"
#include "app/UnitFunctions.h"

bool FindBrowserCommand(BrowserCommand& command) {
    // The default value of the extension's key names the file class. A missing or empty value
    // means not found.
    const std::optional<std::string> fileClass = ReadRegistryText(HKEY_CLASSES_ROOT, command.extension.c_str(), nullptr);
    if (!fileClass || fileClass->empty()) return false;
    command.fileClass = *fileClass;
    // A class "htmlfile", for example, gives the key "htmlfile\Shell\Open\Command".
    const std::string commandKey = command.fileClass + "\\Shell\\Open\\Command";
    const std::optional<std::string> registered = ReadRegistryText(HKEY_CLASSES_ROOT, commandKey.c_str(), nullptr);
    if (!registered) return false;
    // The registered command line is split into its program and the parameters that follow it.
    const CommandParts parts = SplitBrowserCommand(*registered);
    command.program = parts.program;
    command.parameters = parts.parameters;
    return true;
}

// A class registered without a command gives an empty program; the shell
// then gets the address itself and finds the browser on its own.
void OpenInBrowser(HWND owner, const std::string& address, int showCommand) {
    BrowserCommand command;
    command.extension = ".html";
    if (FindBrowserCommand(command) && !command.program.empty()) {
        // The address is appended after the registered parameters, separated by one blank.
        const std::string parameters = command.parameters + " " + address;
        ShellExecuteA(owner, "open", command.program.c_str(), parameters.c_str(), nullptr, showCommand);
    } else {
        ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, showCommand);
    }
}
