/*
 * Joins a CDialog to the system's dialog manager. DialogProc finds the DialogWindow stored in the
 * window's DWLP_USER slot, and Handle routes each message to the dialog's handlers. A handler's
 * LeaveToDefault call decides whether the system's default handling follows. The window's handle
 * reaches both this object and the CDialog at WM_INITDIALOG and is let go at WM_NCDESTROY. In
 * between, the dialog is centred, the ports files are polled on a timer, commands are held back
 * while a job runs, and combo box tips are shown through one tooltip window made on first need.
 */
#include "framework/win32/DialogWindow.h"

#include "framework/Dialog.h"
#include "framework/WinApp.h"
#include "framework/win32/WideText.h"

namespace pelmora {

namespace {

RECT WindowRect(::HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    return rect;
}

} // namespace

INT_PTR CALLBACK DialogWindow::DialogProc(::HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_INITDIALOG find the slot still zero and get FALSE.
    if (message == WM_INITDIALOG) {
        auto *window = reinterpret_cast<DialogWindow *>(lParam);
        SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        window->m_hWnd = hWnd;
        window->m_dialog.m_hWnd = FromWin(hWnd);
    }
    DialogWindow *window = FromHandle(hWnd);
    return window != nullptr ? window->Handle(message, wParam, lParam) : FALSE;
}

DialogWindow *DialogWindow::FromHandle(::HWND hWnd) {
    return reinterpret_cast<DialogWindow *>(GetWindowLongPtrA(hWnd, DWLP_USER));
}

INT_PTR DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Reset for each message; a handler that calls LeaveToDefault turns the answer to FALSE.
    m_handled = true;
    switch (message) {
    case WM_INITDIALOG:
        Centre();
        SetTimer(m_hWnd, PortsFileWatch::kTimerId, PortsFileWatch::kPeriodMs, nullptr);
        // TRUE: the system gives the focus to the first control with a tab stop.
        return m_dialog.OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        // A disabled dialog still gets the commands of the system and of other programs
        // (WM_CLOSE becomes IDCANCEL).
        if (m_dialog.JobRunning()) {
            return TRUE;
        }
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            ShowSelectedTip(reinterpret_cast<::HWND>(lParam));
        }
        m_dialog.OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        // Moving and minimising stay; closing (the taskbar's Close reaches a disabled window)
        // and the dialog's own items wait for the job.
        if (m_dialog.JobRunning() && ((wParam & 0xFFF0) == SC_CLOSE || wParam < 0xF000)) {
            return TRUE;
        }
        m_dialog.OnSysCommand(static_cast<unsigned>(wParam), lParam);
        return m_handled ? TRUE : FALSE;
    case WM_TIMER:
        // The ports watch's own tick never reaches OnTimer; a reported change is handled as
        // DBT_DEVNODES_CHANGED.
        if (wParam == PortsFileWatch::kTimerId) {
            if (m_portsFiles.Changed()) {
                m_dialog.OnDeviceChange(DBT_DEVNODES_CHANGED, 0);
            }
            return TRUE;
        }
        m_dialog.OnTimer(wParam);
        return m_handled ? TRUE : FALSE;
    case WM_DEVICECHANGE:
        m_dialog.OnDeviceChange(static_cast<unsigned>(wParam), static_cast<std::uintptr_t>(lParam));
        // The default handling gives the result, as the handler's base did.
        return FALSE;
    case kRunJobCall:
        m_dialog.RunPendingJobCall();
        return TRUE;
    case WM_SETCURSOR:
        // The busy spell's cursor stays while the mouse moves over the dialog.
        if (AfxGetApp() != nullptr && AfxGetApp()->WaitCursorCount() > 0) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            // DWLP_MSGRESULT carries the message's result: TRUE, so the system leaves the cursor
            // as set.
            SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message. The slot is cleared so that later lookups,
        // the combo box tip members among them, find no DialogWindow.
        if (m_toolTip != nullptr) {
            DestroyWindow(m_toolTip);
            m_toolTip = nullptr;
        }
        m_dialog.ForgetWindow();
        SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

void DialogWindow::EnableInput(bool bEnable) {
    // Returning when the dialog is already in the asked state keeps a second disable from
    // overwriting the saved focus.
    if (bEnable == (IsWindowEnabled(m_hWnd) != FALSE)) {
        return;
    }
    if (!bEnable) {
        // Disabling takes the focus away from the control that has it.
        ::HWND focus = GetFocus();
        m_focusWhileDisabled = focus != nullptr && IsChild(m_hWnd, focus) ? focus : nullptr;
    }
    EnableWindow(m_hWnd, bEnable ? TRUE : FALSE);
    // The focus goes back only if the dialog is active and the control still exists.
    if (bEnable && m_focusWhileDisabled != nullptr && GetActiveWindow() == m_hWnd &&
        IsWindow(m_focusWhileDisabled)) {
        SetFocus(m_focusWhileDisabled);
    }
}

void DialogWindow::Centre() {
    const RECT dialog = WindowRect(m_hWnd);
    RECT area{};
    ::HWND owner = GetWindow(m_hWnd, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) {
        area = WindowRect(owner);
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    // For example, a work area 1920 wide and a dialog 400 wide give x = 0 + (1920 - 400) / 2 =
    // 760. A hidden or minimised owner gives way to the work area.
    const int x = static_cast<int>(area.left + (area.right - area.left - width) / 2);
    const int y = static_cast<int>(area.top + (area.bottom - area.top - height) / 2);
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::ShowSelectedTip(::HWND combo) {
    // Combo boxes whose tips were never asked for have no entry and get no tooltip.
    const auto found = m_itemTips.find(combo);
    if (found == m_itemTips.end()) {
        return;
    }
    if (m_toolTip == nullptr) {
        m_toolTip =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    if (m_toolTip == nullptr) {
        return;
    }
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    std::wstring text;
    if (selected >= 0 && static_cast<std::size_t>(selected) < found->second.size()) {
        text = WideFromUtf8(found->second[static_cast<std::size_t>(selected)]);
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(combo);
    tool.lpszText = text.data();
    // The tool is removed and added afresh so its text follows the selection. With no selection or
    // an empty tip, it stays removed.
    SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!text.empty()) {
        SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

} // namespace pelmora
