#pragma once

#include "framework/win32/PortsFileWatch.h"
#include "framework/win32/WinApi.h"

#include <map>
#include <string>
#include <vector>

namespace pelmora {

class CDialog;

// The Win32 side of a CDialog: its dialog procedure turns the window's messages into the
// dialog's handlers (the message map), centres the dialog when it opens (over its owner, or on
// the work area), keeps the wait cursor up while the application is busy, and keeps the
// tooltips of combo box items, showing the selected item's. While the dialog's job runs it drops
// the commands that would use or end the dialog. A change of the ports files is a device change,
// as on Linux.
class DialogWindow {
public:
    // Posted to the dialog to run the call that its job hands over.
    static constexpr UINT kRunJobCall = WM_APP + 0x100;

    explicit DialogWindow(CDialog &dialog) : m_dialog(dialog) {}
    DialogWindow(const DialogWindow &) = delete;
    DialogWindow &operator=(const DialogWindow &) = delete;

    static INT_PTR CALLBACK DialogProc(::HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The DialogWindow of a dialog window, or nullptr.
    static DialogWindow *FromHandle(::HWND hWnd);

    // The handler that runs calls this to leave the message to the default handling.
    void LeaveToDefault() { m_handled = false; }

    // Disables the dialog or enables it again, with the focus where it was.
    void EnableInput(bool bEnable);

    std::vector<std::string> &ItemTips(::HWND combo) { return m_itemTips[combo]; }
    // Shows the selected item's tip as the combo box's tooltip.
    void ShowSelectedTip(::HWND combo);

private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Centre();

    CDialog &m_dialog;
    ::HWND m_hWnd = nullptr;
    bool m_handled = true;
    ::HWND m_toolTip = nullptr;
    ::HWND m_focusWhileDisabled = nullptr;
    std::map<::HWND, std::vector<std::string>> m_itemTips;
    PortsFileWatch m_portsFiles;
};

} // namespace pelmora
