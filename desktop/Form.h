// What the program's windows share: a window class per window whose default
// handling is the dialog manager's (Tab order, the default button, Esc, the
// focus kept across activations), an exact client size, the colours of the
// form and of its white group boxes and panels, hints shown as tooltips, and
// controls made from a table. The windows and controls are created with the
// ANSI calls; text is 8-bit in the system's code page.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "desktop/Controls.h"

class Form {
public:
    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form() = default;

    HWND Handle() const { return hwnd_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

    // Shows the window modally over its owner, which is disabled meanwhile,
    // and hides it again; the result is what EndModal was given (IDCANCEL
    // when the window was closed otherwise).
    int ShowModal();

protected:
    // Registers the window class (named after the window) and creates the
    // window hidden, with the given client size.
    void CreateForm(const char* className, const char* caption, DWORD style, DWORD exStyle, HWND owner,
                    int left, int top, int clientWidth, int clientHeight);
    // Adds controls in tab order; those inside a white area get its colour.
    void AddControls(const std::vector<ControlLayout>& controls);

    void EndModal(int result);
    bool InModalLoop() const { return modal_; }

    // Each window's own handling; `handled` false passes the message on to
    // the default handling.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool PaintsWhite(HWND control) const;

    Hints hints_;
    std::vector<HWND> whiteAreas_;
    int modalResult_ = 0;
    bool modal_ = false;
};
