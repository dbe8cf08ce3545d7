/*
 * Builds what the main window shows at each tick from jde.ini and the local trace, and makes the
 * tray icon's choices: whether to redraw, which label, at what point size and where it sits in the
 * 16 x 16 icon. The file test and the size function are parameters, so the reading can run against
 * any set of files; the one-argument ReadClientView passes the real file system.
 */
#include "client/ClientView.h"

#include "app/FileSystem.h"
#include "app/UnitFunctions.h"
#include "client/JdeIni.h"

ClientView ReadClientView(const std::string& jdeIniPath, const FileTest& exists,
                          const std::function<int64_t(const std::string&)>& sizeOf) {
    const IniFile jdeIni(jdeIniPath);
    ClientView view;
    view.tracePath = FindDebugLog(jdeIni, exists);
    view.traceActions = !view.tracePath.empty();
    // The size is read only when a trace was found.
    view.sizeText = view.traceActions ? DebugLogSizeText(sizeOf(view.tracePath)) : "not found";
    view.debugOn = DebugIsOn(jdeIni);
    view.environment = CurrentEnvironment(jdeIni);
    view.panelText = "  " + view.environment;
    view.title = "Sifteron - " + view.environment;
    return view;
}

ClientView ReadClientView(const std::string& jdeIniPath) {
    return ReadClientView(jdeIniPath, FileExists, [](const std::string& path) { return FileSizeOf(path); });
}

std::string EnvironmentLabel(const std::string& environment) {
    // "DV812": the last character that is not a digit is 'V' at index 1, giving "DV". For "812"
    // there is none (npos), which gives an empty label.
    const size_t end = environment.find_last_not_of("0123456789");
    return end == std::string::npos ? std::string() : environment.substr(0, end + 1);
}

TrayStep NextTrayStep(const std::string& environment, bool showEnvironment, std::string& lastShown) {
    TrayStep step;
    if (!showEnvironment) {
        lastShown = kNothingShown;
        return step;
    }
    // An unchanged environment means no redraw. The kNothingShown sentinel makes the first tick
    // differ from any name.
    if (environment == lastShown) return step;
    lastShown = environment;
    step.redraw = true;
    step.label = EnvironmentLabel(environment);
    // An environment made only of digits, or an empty one, gives no label, so the icon is not
    // shown.
    step.show = !step.label.empty();
    step.hint = "Sifteron - " + environment;
    return step;
}

int IconLabelPoints(const std::function<int(int points)>& widthAt) {
    for (const int points : {8, 7, 6}) {
        if (widthAt(points) < 18) return points;
    }
    return 6;
}

// A label 11 wide and 9 high starts at x = (16 - 11) / 2 = 2 and y = (16 - 9) / 2 + 1 = 4.
IconTextOrigin LabelOrigin(int width, int height) { return {(16 - width) / 2, (16 - height) / 2 + 1}; }
