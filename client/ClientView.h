// What the main window shows of the client each second, read from jde.ini
// and the local trace, and the decisions about the tray icon. The window
// applies them to its controls; nothing here touches a window.
#pragma once

#include <functional>
#include <string>

#include "client/DebugLog.h"

struct ClientView {
    std::string tracePath;   // empty: not found
    std::string sizeText;    // "12 MB", or "not found"
    bool traceActions = false;  // Erase and Open enabled
    bool debugOn = false;    // which of On and Off is selected
    std::string environment;
    std::string panelText;   // status panel 1: two blanks and the environment
    std::string title;       // the taskbar text: "Sifteron - " and the environment
};

// One tick's reading. `sizeOf` gives a file's size (0 when it cannot be
// opened), `exists` whether a file exists.
ClientView ReadClientView(const std::string& jdeIniPath, const FileTest& exists,
                          const std::function<int64_t(const std::string&)>& sizeOf);
ClientView ReadClientView(const std::string& jdeIniPath);

// The label the tray icon spells: the environment without its trailing
// digits ("DV812" gives "DV"; an environment of digits alone gives none).
std::string EnvironmentLabel(const std::string& environment);

// What the tray icon does at a tick. `lastShown` is the environment the icon
// was last drawn for; it starts as kNothingShown, which no environment name
// is, and returns to it while the icon is switched off, so that the first
// tick after either draws.
inline const std::string kNothingShown = "\n";  // no value of an INI file holds a line break
struct TrayStep {
    bool redraw = false;  // draw `label` and put the icon in the tray anew
    std::string label;
    bool show = false;    // after a redraw: the icon is in the tray (a label to show)
    std::string hint;     // its hint: "Sifteron - " and the whole environment
};
TrayStep NextTrayStep(const std::string& environment, bool showEnvironment, std::string& lastShown);

// The point size of the icon's label: the first of 8, 7 and 6 at which
// `widthAt` (the label's width in pixels at that size) is below 18; else 6.
int IconLabelPoints(const std::function<int(int points)>& widthAt);

// Where the label of that width and height starts in the 16 x 16 icon:
// centred, one pixel lower, each half taken toward zero (a label wider than
// the icon starts left of it).
struct IconTextOrigin {
    int x;
    int y;
};
IconTextOrigin LabelOrigin(int width, int height);
