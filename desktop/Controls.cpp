/*
 * Creates the desktop program's child controls from layout records, with one shared font and
 * shared brushes, and gives some of them their own behaviour by subclassing: field buttons that
 * press without taking the focus, and white group boxes and panels that let clicks through.
 * Picture buttons are owner-drawn: CreateControl stores each button's glyph and default flag in
 * its user data, and DrawPictureButton reads them back when the parent handles WM_DRAWITEM. The
 * first subclassed button and the first subclassed static record the class procedures to which
 * every later control of that class passes the messages it does not handle. Hints adds tooltips
 * once Attach has created the tooltip window.
 */
#include "desktop/Controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include "desktop/ControlIds.h"
#include "desktop/Glyphs.h"

namespace {

HFONT MakeFont(int weight) {
    // 8 pt at 96 dots per inch: the windows are laid out in pixels for it.
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

// The picture of a picture button, and whether it is its window's default
// button, kept in the button's user data.
constexpr LONG_PTR kDefaultButtonFlag = 0x100;

// Each is set by the first Subclass call for its class and shared by every control subclassed
// after it.
WNDPROC originalButtonProc = nullptr;
WNDPROC originalStaticProc = nullptr;

LRESULT CallOriginal(WNDPROC original, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(original, window, message, wParam, lParam);
}

// A field's browse button is pressed and released with the mouse like any
// button, but keeps the focus where it is.
LRESULT CALLBACK FieldButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The button is only shown pressed, and the mouse is captured so that the release
            // comes back here even outside the button. The original procedure is not called, so
            // the focus does not move.
            SendMessageA(button, BM_SETSTATE, TRUE, 0);
            SetCapture(button);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == button) {
                RECT client;
                GetClientRect(button, &client);
                const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                const bool inside = PtInRect(&client, at) != FALSE;
                // The state is sent only when it changes, so that moving the mouse does not redraw
                // the button at every step.
                if (inside != ((SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0))
                    SendMessageA(button, BM_SETSTATE, inside, 0);
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == button) {
                // A click is sent only when the button is released while still shown pressed, that
                // is, inside it. The parent then gets the same BN_CLICKED command a normal button
                // sends.
                const bool pressed = (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
                ReleaseCapture();
                SendMessageA(button, BM_SETSTATE, FALSE, 0);
                if (pressed) {
                    SendMessageA(GetParent(button), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
                }
            }
            return 0;
        case WM_CAPTURECHANGED:
            // When another window takes the capture, the button returns to unpressed and no click
            // is sent.
            SendMessageA(button, BM_SETSTATE, FALSE, 0);
            return 0;
        default:
            return CallOriginal(originalButtonProc, button, message, wParam, lParam);
    }
}

// A white group box: the whole box white, the etched frame from the middle
// of the caption's height down, the caption on white over the frame.
void PaintGroupBox(HWND box, HDC dc) {
    RECT client;
    GetClientRect(box, &client);
    FillRect(dc, &client, WhiteBrush());
    const HGDIOBJ oldFont = SelectObject(dc, FormFont());
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    RECT frame = client;
    // The frame starts at half the caption's height, so its top edge runs through the caption. The
    // caption, drawn afterwards on opaque white, hides the line beneath it.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::string caption = WindowText(box);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kWhite);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(dc, 8, 0, caption.c_str(), static_cast<int>(caption.size()));
    SelectObject(dc, oldFont);
}

// A white panel with a raised edge.
void PaintPanel(HWND panel, HDC dc) {
    RECT client;
    GetClientRect(panel, &client);
    FillRect(dc, &client, WhiteBrush());
    DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
}

LRESULT CALLBACK WhiteAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC original,
                               void (*paint)(HWND, HDC)) {
    switch (message) {
        case WM_ERASEBKGND:
            // Returning 1 skips the erase: WM_PAINT fills the whole client area anyway, and
            // skipping avoids a flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(area, &ps);
            paint(area, dc);
            EndPaint(area, &ps);
            return 0;
        }
        case WM_NCHITTEST:
            // Clicks go to the window beneath, as on a painted background.
            return HTTRANSPARENT;
        default:
            return CallOriginal(original, area, message, wParam, lParam);
    }
}

LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    return WhiteAreaProc(box, message, wParam, lParam, originalButtonProc, PaintGroupBox);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    return WhiteAreaProc(panel, message, wParam, lParam, originalStaticProc, PaintPanel);
}

void Subclass(HWND window, WNDPROC proc, WNDPROC& original) {
    const auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    // Only the first procedure replaced is kept. Every control of the class starts with the same
    // class procedure, so later calls would return the same one.
    if (!original) original = previous;
}

struct ClassAndStyle {
    const char* windowClass;
    DWORD style;
    DWORD exStyle;
};

ClassAndStyle ClassAndStyleOf(const ControlLayout& layout) {
    // The layout's tab stop is only a request: CreateControl removes it again unless the control
    // starts a group.
    const DWORD tab = layout.tabStop ? WS_TABSTOP : 0;
    switch (layout.kind) {
        case ControlKind::Label: return {"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
        case ControlKind::CentredLabel: return {"STATIC", SS_CENTER | SS_NOPREFIX, 0};
        case ControlKind::RightLabel: return {"STATIC", SS_RIGHT | SS_NOPREFIX, 0};
        case ControlKind::WrappedLabel: return {"STATIC", SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::CentredWrappedLabel: return {"STATIC", SS_CENTER | SS_NOPREFIX, 0};
        case ControlKind::Edit: return {"EDIT", ES_AUTOHSCROLL | tab, WS_EX_CLIENTEDGE};
        case ControlKind::NumberEdit: return {"EDIT", ES_AUTOHSCROLL | ES_NUMBER | ES_RIGHT | tab, WS_EX_CLIENTEDGE};
        case ControlKind::CheckBox: return {"BUTTON", BS_AUTOCHECKBOX | tab, 0};
        case ControlKind::RadioButton: return {"BUTTON", BS_AUTORADIOBUTTON | tab, 0};
        case ControlKind::Button: return {"BUTTON", BS_PUSHBUTTON | tab, 0};
        case ControlKind::DefaultButton: return {"BUTTON", BS_DEFPUSHBUTTON | tab, 0};
        case ControlKind::PictureButton: return {"BUTTON", BS_OWNERDRAW | tab, 0};
        // The same style as a plain picture button. Only the flag CreateControl stores in the user
        // data makes it the default button.
        case ControlKind::DefaultPictureButton: return {"BUTTON", BS_OWNERDRAW | tab, 0};
        // A field button never takes a tab stop, whatever the layout asks for, in keeping with its
        // not taking the focus.
        case ControlKind::FieldButton: return {"BUTTON", BS_OWNERDRAW, 0};
        case ControlKind::GroupBox: return {"BUTTON", BS_GROUPBOX, 0};
        case ControlKind::Panel: return {"STATIC", SS_NOPREFIX, 0};
    }
    // A fallback for a kind not listed in the switch.
    return {"STATIC", 0, 0};
}

}  // namespace

HFONT FormFont() {
    // Each font and brush is created once, at its first use, and shared by every window; none is
    // deleted.
    static const HFONT font = MakeFont(FW_NORMAL);
    return font;
}

HFONT BoldFormFont() {
    static const HFONT font = MakeFont(FW_BOLD);
    return font;
}

HBRUSH FormBrush() {
    static const HBRUSH brush = CreateSolidBrush(kFormColour);
    return brush;
}

HBRUSH WhiteBrush() {
    static const HBRUSH brush = CreateSolidBrush(kWhite);
    return brush;
}

HWND CreateControl(HWND parent, const ControlLayout& layout, bool startsGroup) {
    ClassAndStyle cs = ClassAndStyleOf(layout);
    // Dialog navigation moves between WS_GROUP controls with Tab and within a group with the
    // arrows. Only a group's first control keeps a tab stop, so a pair of radio buttons takes a
    // single Tab stop, and the arrows choose between them.
    if (startsGroup) {
        cs.style |= WS_GROUP;
    } else {
        cs.style &= ~static_cast<DWORD>(WS_TABSTOP);
    }
    const HWND control = CreateWindowExA(
        cs.exStyle, cs.windowClass, layout.text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | cs.style, layout.left, layout.top,
        layout.width, layout.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    if (!control) return nullptr;
    // FALSE because the control has only just been created and has nothing to redraw yet.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(layout.bold ? BoldFormFont() : FormFont()), FALSE);
    switch (layout.kind) {
        case ControlKind::DefaultPictureButton:
            SetWindowLongPtrA(control, GWLP_USERDATA, static_cast<LONG_PTR>(layout.glyph) | kDefaultButtonFlag);
            break;
        case ControlKind::PictureButton:
            SetWindowLongPtrA(control, GWLP_USERDATA, static_cast<LONG_PTR>(layout.glyph));
            break;
        case ControlKind::FieldButton:
            SetWindowLongPtrA(control, GWLP_USERDATA, static_cast<LONG_PTR>(layout.glyph));
            Subclass(control, FieldButtonProc, originalButtonProc);
            break;
        case ControlKind::GroupBox:
            Subclass(control, GroupBoxProc, originalButtonProc);
            break;
        case ControlKind::Panel:
            Subclass(control, PanelProc, originalStaticProc);
            break;
        default:
            break;
    }
    return control;
}

void RegisterWindowClass(const char* className, WNDPROC windowProc, int extraBytes) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A class that is already registered is kept as it is, so a later call with the same name but
    // another procedure changes nothing.
    if (GetClassInfoExA(instance, className, &windowClass)) return;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbWndExtra = extraBytes;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SIFTERON));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
}

std::string WindowText(HWND window) {
    // The buffer has room for the terminator and is then cut to the count actually copied, which
    // may be below the reported length.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND button, bool checked) {
    SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DrawPictureButton(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    RECT face = item.rcItem;
    const LONG_PTR data = GetWindowLongPtrA(item.hwndItem, GWLP_USERDATA);
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    // The default button gets a black frame, and its face shrinks by one pixel on every side to
    // make room for it.
    if (data & kDefaultButtonFlag) {
        FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    const std::string caption = WindowText(item.hwndItem);
    const auto font = reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = SelectObject(dc, font ? font : FormFont());
    SIZE text{0, 0};
    if (!caption.empty()) GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const auto glyph = static_cast<Glyph>(data & ~kDefaultButtonFlag);
    const int glyphWidth = glyph == Glyph::None ? 0 : kGlyphSize;
    // The 5-pixel gap is used only when there are both a glyph and a caption.
    const int gap = glyphWidth && text.cx ? 5 : 0;
    const int shift = pushed ? 1 : 0;
    // Glyph, gap and caption are centred as one block. With no glyph, a face from 0 to 75 and a
    // caption 35 wide, x = (0 + 75 - 35) / 2 = 20. A pressed button shifts everything one pixel
    // right and down.
    int x = (face.left + face.right - glyphWidth - gap - text.cx) / 2 + shift;
    const int middle = (face.top + face.bottom) / 2 + shift;
    DrawGlyph(dc, glyph, x, middle - kGlyphSize / 2, enabled);
    x += glyphWidth + gap;
    if (text.cx) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        TextOutA(dc, x, middle - text.cy / 2, caption.c_str(), static_cast<int>(caption.size()));
    }
    SelectObject(dc, oldFont);
    // The focus rectangle is drawn three pixels inside the face, and only when keyboard cues are
    // not hidden.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = face;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

RECT ClientRectOnScreen(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    // The rectangle's two corners are mapped as two points, from client to screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

RECT ControlRect(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // Screen coordinates are mapped into the parent's client coordinates, the ones in which the
    // control is placed.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Hints::Attach(HWND owner) {
    // The tooltip is owned by owner. TTS_ALWAYSTIP shows hints even while the owner is inactive,
    // and TTS_NOPREFIX shows ampersands as they are.
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)), nullptr);
    // A limit of 400 pixels makes long hints wrap onto several lines.
    SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
}

void Hints::Add(HWND control, const char* text) {
    // Before Attach, or for a missing control or text, nothing is added.
    if (!tooltip_ || !control || !text) return;
    TOOLINFOA tool{};
    // The size every version of the common controls takes.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(text);
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}
