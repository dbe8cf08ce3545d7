// The shared routines that meet the platform, for Linux.
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "app/UnitFunctions.h"

extern char** environ;

std::string VersionText() { return ShortVersionText(SIFTERON_VERSION); }

// There is no registry of file types to ask; xdg-open finds the browser.
bool FindBrowserCommand(BrowserCommand&) { return false; }

// The address goes to xdg-open as one argument, never through a shell, so
// no character in it is taken as shell syntax.
void OpenInBrowser(void*, const std::string& address, int) {
    std::string program = "xdg-open";
    std::string argument = address;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) return;
    // xdg-open may stay until the browser ends; reap it without waiting here.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}
