/*
 * Supplies the machinery behind each window. A static window procedure finds the Form through the
 * pointer passed at creation and routes every message first to the derived HandleMessage, then to
 * the shared painting and colouring, then to the dialog manager's default procedure. Controls are
 * made from layout tables, and group boxes and panels are recorded as white areas; these later
 * decide each control's background colour. ShowModal runs its own message loop until EndModal or
 * WM_CLOSE sets a result. CreateForm must come before AddControls, because hwnd_ is set during
 * creation.
 */
#include "desktop/Form.h"

#include <exception>

#include "desktop/Application.h"

void Form::CreateForm(const char* className, const char* caption, DWORD style, DWORD exStyle, HWND owner,
                      int left, int top, int clientWidth, int clientHeight) {
    // Room for the dialog manager's own data: it does the default handling.
    RegisterWindowClass(className, WindowProc, DLGWINDOWEXTRA);
    // Grows the requested client size by the frame and caption of this style, so the client area
    // comes out at exactly clientWidth by clientHeight.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    CreateWindowExA(exStyle, className, caption, style, left, top, frame.right - frame.left,
                    frame.bottom - frame.top, owner, nullptr, GetModuleHandleA(nullptr), this);
    // By now WindowProc has stored hwnd_ on WM_NCCREATE inside CreateWindowExA, so the tooltip
    // attaches to the new window.
    hints_.Attach(hwnd_);
}

void Form::AddControls(const std::vector<ControlLayout>& controls) {
    // The white areas go last, below the controls on them, so that their
    // painting leaves those controls alone.
    for (const bool areas : {false, true}) {
        const ControlLayout* previous = nullptr;
        for (const ControlLayout& layout : controls) {
            const bool area = layout.kind == ControlKind::GroupBox || layout.kind == ControlKind::Panel;
            if (area != areas) continue;
            // Because previous is reset for each pass, a radio button joins a group only when the
            // control just before it in the same pass is also a radio button; the first radio
            // button of a run starts a new group.
            const bool joinsGroup = layout.kind == ControlKind::RadioButton && previous &&
                                    previous->kind == ControlKind::RadioButton;
            previous = &layout;
            const HWND control = CreateControl(hwnd_, layout, !joinsGroup);
            if (area) whiteAreas_.push_back(control);
            hints_.Add(control, layout.hint);
        }
    }
}

bool Form::PaintsWhite(HWND control) const {
    const RECT rect = ControlRect(control);
    // A control counts as inside a white area when its centre point lies in that area's rectangle.
    // The area itself is skipped, so a group box takes the form colour unless it sits inside
    // another area.
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (const HWND area : whiteAreas_) {
        const RECT areaRect = ControlRect(area);
        if (area != control && PtInRect(&areaRect, centre)) return true;
    }
    return false;
}

int Form::ShowModal() {
    const HWND owner = GetWindow(hwnd_, GW_OWNER);
    // The owner is re-enabled afterwards only if this call was the one that disabled it.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    if (ownerEnabled) EnableWindow(owner, FALSE);
    modal_ = true;
    modalResult_ = 0;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Every showing starts at the first control, whatever had the focus before.
    if (const HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
    MSG message;
    while (modalResult_ == 0) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // GetMessage returns 0 for WM_QUIT and -1 on failure; either way the loop ends with
        // IDCANCEL.
        if (got <= 0) {
            // The quit request belongs to the main loop.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            modalResult_ = IDCANCEL;
            break;
        }
        // IsDialogMessage handles Tab, Enter and Esc for this window; messages it consumes are not
        // dispatched again.
        if (!IsDialogMessageA(hwnd_, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    modal_ = false;
    // The owner is enabled before the window goes, so that the activation
    // returns to it rather than to another program.
    if (ownerEnabled) EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    return modalResult_;
}

void Form::EndModal(int result) { modalResult_ = result; }

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Form* form = nullptr;
    if (message == WM_NCCREATE) {
        // lpCreateParams is the this pointer that CreateForm passed to CreateWindowExA.
        form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    } else {
        form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // Messages that arrive before WM_NCCREATE find no pointer yet and get only the default
    // handling.
    if (!form) return DefDlgProcA(hwnd, message, wParam, lParam);
    // Nothing may unwind through the system's code that called us.
    try {
        return form->Dispatch(message, wParam, lParam);
    } catch (const std::exception& error) {
        ShowStandardError(error.what());
    } catch (...) {
        ShowStandardError("Unexpected error");
    }
    // After an error has been shown, the message is answered with 0.
    return 0;
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT result = HandleMessage(message, wParam, lParam, handled);
    if (handled) return result;
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, FormBrush());
            // Returning 1 tells the system the background is erased, so it paints nothing further.
            return 1;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // lParam is the control being coloured. Its text background is set to match the brush
            // returned, so the text does not show a different colour behind it.
            const bool white = PaintsWhite(reinterpret_cast<HWND>(lParam));
            SetBkColor(reinterpret_cast<HDC>(wParam), white ? kWhite : kFormColour);
            return reinterpret_cast<LRESULT>(white ? WhiteBrush() : FormBrush());
        }
        case WM_CTLCOLORDLG:
            return reinterpret_cast<LRESULT>(FormBrush());
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Owner-drawn items other than buttons fall through to the default handling.
            if (item.CtlType != ODT_BUTTON) break;
            DrawPictureButton(item);
            return TRUE;
        }
        case WM_CLOSE:
            // WM_CLOSE never destroys a form; outside a modal loop it does nothing, so every
            // window lives as long as its Form.
            if (modal_) EndModal(IDCANCEL);
            return 0;
        default:
            break;
    }
    return DefDlgProcA(hwnd_, message, wParam, lParam);
}
