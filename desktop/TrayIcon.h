// An icon in the taskbar's notification area: a thin wrapper over
// Shell_NotifyIconA. Clicks on it reach the owner as `callbackMessage` with
// the mouse message in lParam.
#pragma once

#include <windows.h>

#include <string>

class TrayIcon {
public:
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { Deactivate(); }

    void Create(HWND owner, UINT callbackMessage, HICON icon, const std::string& hint);

    // Shows it in the tray, or updates it there.
    void Activate();
    // Removes it from the tray; it stays so until activated again.
    void Deactivate();
    bool Active() const { return active_; }

    void SetIcon(HICON icon);
    void SetHint(const std::string& hint);

    // The taskbar was created anew (Explorer restarted): an active icon is
    // put back.
    void TaskbarCreated();

private:
    bool Notify(DWORD action);

    HWND owner_ = nullptr;
    UINT callbackMessage_ = 0;
    HICON icon_ = nullptr;
    std::string hint_;
    bool active_ = false;
};
