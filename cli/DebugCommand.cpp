/*
 * Carries out the debug verbs against a client's jde.ini. RunDebugCommand picks the jde.ini path
 * and turns away an empty path or a folder with status 2. It then hands the path to ShowStatus,
 * Switch or Erase. Each of these prints its result to stdout and reports a failure through `tell`
 * with status 1.
 */
#include "cli/DebugCommand.h"

#include <cstdio>

#include "app/FileSystem.h"
#include "app/IniFile.h"
#include "client/ClientView.h"
#include "client/JdeIni.h"

namespace {

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// Always returns 0: a jde.ini that is not there is still reported, with the note that the defaults
// apply. With no trace path known, only the size text is shown.
int ShowStatus(const std::string& jdeIniPath) {
    const ClientView view = ReadClientView(jdeIniPath);
    Print(std::string("Debugging:    ") + (view.debugOn ? "on" : "off"));
    Print("jde.ini:      " + jdeIniPath + (FileExists(jdeIniPath) ? "" : " (not there: the defaults apply)"));
    Print("jdedebug.log: " + (view.tracePath.empty() ? view.sizeText : view.tracePath + ", " + view.sizeText));
    Print("Environment:  " + view.environment);
    return 0;
}

// Only an IniWriteError is caught and turned into status 1. The note that the switch takes effect
// later is printed only after the write went through.
int Switch(const std::string& jdeIniPath, bool on, const std::function<void(const std::string&)>& tell) {
    IniFile jdeIni(jdeIniPath);
    try {
        if (on) {
            SwitchDebugOn(jdeIni);
        } else {
            SwitchDebugOff(jdeIni);
        }
    } catch (const IniWriteError& error) {
        tell(error.what());
        return 1;
    }
    Print(std::string(kSwitchTakesEffectLater));
    return 0;
}

int Erase(const std::string& jdeIniPath, const std::function<void(const std::string&)>& tell) {
    // An empty result from FindDebugLog means no trace was found, neither at the default place nor
    // where the jde.ini's DebugFile points.
    const std::string trace = FindDebugLog(IniFile(jdeIniPath));
    if (trace.empty()) {
        tell("Couldn't rewrite the Jdedebug.log: there is none at " + std::string(kDefaultDebugLog) +
             " nor where the DebugFile of '" + jdeIniPath + "' says");
        return 1;
    }
    std::string reason;
    if (!EraseDebugLog(trace, reason)) {
        tell("Couldn't rewrite the Jdedebug.log '" + trace + "': " + reason);
        return 1;
    }
    Print("Emptied " + trace);
    return 0;
}

}  // namespace

int RunDebugCommand(const std::string& verb, const std::optional<std::string>& jdeIni,
                    const std::function<void(const std::string&)>& tell) {
    // An empty path here means no default jde.ini exists on this system, so the user has to name
    // one.
    const std::string path = jdeIni ? *jdeIni : JdeIniPath();
    if (path.empty()) {
        tell("debug: name the client's jde.ini with --jde-ini PATH (there is no Windows folder here)");
        return 2;
    }
    if (KindOfPath(path) == PathKind::Folder) {
        tell("debug: --jde-ini '" + path + "' is a folder, not a file");
        return 2;
    }
    if (verb == "status") return ShowStatus(path);
    if (verb == "on" || verb == "off") return Switch(path, verb == "on", tell);
    // Any verb other than status, on and off falls through to erase; the verb is not checked
    // further here.
    return Erase(path, tell);
}
