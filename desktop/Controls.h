// Thin helpers over the standard Win32 controls the windows use.
#pragma once

#include <windows.h>

#include <string>

// "MS Sans Serif" 8 pt, the font of every window, and its bold face.
HFONT FormFont();
HFONT BoldFormFont();

// The forms' background (red 0xE0, green 0xF0, blue 0xFF) and the white of
// their group boxes and panels.
inline constexpr COLORREF kFormColour = RGB(0xE0, 0xF0, 0xFF);
inline constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
HBRUSH FormBrush();
HBRUSH WhiteBrush();

// The pictures of the picture buttons.
enum class Glyph { None, Folder, EditList, Settings, Start, Help, Ok };

enum class ControlKind {
    Label,
    CentredLabel,
    RightLabel,
    WrappedLabel,
    CentredWrappedLabel,
    Edit,
    NumberEdit,
    CheckBox,
    RadioButton,
    Button,
    DefaultButton,
    PictureButton,
    // The picture button that Enter presses, framed as the default button.
    DefaultPictureButton,
    // A picture button that never takes the focus, such as the browse button
    // of a file-name field: pressing it does not count as leaving the field.
    FieldButton,
    GroupBox,
    Panel,
};

struct ControlLayout {
    ControlKind kind;
    int id;
    const char* text;
    int left, top, width, height;
    const char* hint = nullptr;
    Glyph glyph = Glyph::None;
    bool bold = false;
    bool tabStop = true;  // for the kinds that take the focus
};

// `startsGroup` false: the control joins the group of the one before it (the
// second and later radio buttons of a group), which Tab passes over.
HWND CreateControl(HWND parent, const ControlLayout& layout, bool startsGroup = true);

// Registers a window class of the program (with its icon and the arrow
// cursor) unless it is registered already.
void RegisterWindowClass(const char* className, WNDPROC windowProc, int extraBytes);

std::string WindowText(HWND window);
bool IsChecked(HWND button);
void SetChecked(HWND button, bool checked);

// Draws a picture button (an owner-drawn button) as the owner is asked to
// in WM_DRAWITEM: a push button's frame, the glyph, then the caption.
void DrawPictureButton(const DRAWITEMSTRUCT& item);

// The client area's position and size on the screen, of any window.
RECT ClientRectOnScreen(HWND window);
// The rectangle of a control in its parent's client coordinates.
RECT ControlRect(HWND control);

// The hints of one window's controls, shown as tooltips.
class Hints {
public:
    void Attach(HWND owner);
    void Add(HWND control, const char* text);

private:
    HWND tooltip_ = nullptr;
};
