/*
 * Keeps the owner, callback message, icon and hint, and hands them to the shell as one
 * notification-area icon with id 1. Activate adds the icon or modifies it, the setters modify it
 * only while it is active, and Deactivate deletes it.
 */
#include "desktop/TrayIcon.h"

#include <shellapi.h>

void TrayIcon::Create(HWND owner, UINT callbackMessage, HICON icon, const std::string& hint) {
    owner_ = owner;
    callbackMessage_ = callbackMessage;
    icon_ = icon;
    hint_ = hint;
}

bool TrayIcon::Notify(DWORD action) {
    NOTIFYICONDATAA data{};
    // The size every version of the shell takes.
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = owner_;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon_;
    // Copies at most one byte less than szTip holds, and data was zero-initialised, so the tip
    // stays NUL-terminated; a longer hint is cut.
    hint_.copy(data.szTip, sizeof data.szTip - 1);
    return Shell_NotifyIconA(action, &data) != FALSE;
}

void TrayIcon::Activate() {
    if (!owner_) return;
    if (active_) {
        Notify(NIM_MODIFY);
        return;
    }
    // A refused add leaves the icon inactive, so the next Activate tries NIM_ADD again.
    active_ = Notify(NIM_ADD);
}

void TrayIcon::Deactivate() {
    if (!active_) return;
    Notify(NIM_DELETE);
    active_ = false;
}

void TrayIcon::SetIcon(HICON icon) {
    icon_ = icon;
    if (active_) Notify(NIM_MODIFY);
}

void TrayIcon::SetHint(const std::string& hint) {
    hint_ = hint;
    if (active_) Notify(NIM_MODIFY);
}

void TrayIcon::TaskbarCreated() {
    if (active_) Notify(NIM_ADD);
}
