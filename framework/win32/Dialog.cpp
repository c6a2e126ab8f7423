// The dialog's members on Win32: the dialog made from its template at run time, run by the
// system's dialog manager.
#include "framework/Dialog.h"

#include "framework/DialogJob.h"
#include "framework/WinApp.h"
#include "framework/win32/DialogTemplateEx.h"
#include "framework/win32/DialogWindow.h"
#include "res/DialogTemplate.h"

namespace pelmora {

// The DialogWindow is bound to this dialog from the start; its address is what the dialog
// procedure receives at WM_INITDIALOG.
CDialog::CDialog(unsigned nIDTemplate, CWnd *pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd),
      m_window(std::make_unique<DialogWindow>(*this)) {}

CDialog::~CDialog() {
    TearDown();
}

void CDialog::DestroyWindow() {
    if (m_hWnd != nullptr) {
        ::DestroyWindow(ToWin(m_hWnd));
    }
}

// Runs the system's modal loop until EndDialog and returns EndDialog's value. It returns -1 when
// no template has this id or the system fails to make the dialog.
int CDialog::DoModal() {
    const DialogTemplate *dialogTemplate = FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (dialogTemplate == nullptr) {
        return -1;
    }
    const std::vector<std::uint32_t> memory = BuildDialogTemplateEx(*dialogTemplate);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(memory.data()),
        ToWin(OwnerWindow()), &DialogWindow::DialogProc, reinterpret_cast<LPARAM>(m_window.get()));
    return static_cast<int>(result);
}

bool CDialog::Create() {
    // A second Create keeps the existing window.
    if (m_hWnd != nullptr) {
        return true;
    }
    const DialogTemplate *dialogTemplate = FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (dialogTemplate == nullptr) {
        return false;
    }
    const std::vector<std::uint32_t> memory = BuildDialogTemplateEx(*dialogTemplate);
    // m_hWnd is set inside this call, by the dialog procedure at WM_INITDIALOG; the modeless
    // dialog then runs on the caller's message loop.
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEW>(memory.data()),
                                      ToWin(OwnerWindow()), &DialogWindow::DialogProc,
                                      reinterpret_cast<LPARAM>(m_window.get())) != nullptr;
}

void CDialog::EndDialog(int nResult) {
    if (m_hWnd != nullptr) {
        ::EndDialog(ToWin(m_hWnd), nResult);
    }
}

CWnd *CDialog::GetDlgItem(int nID) {
    // Keeps one CWnd per id. The map entry is made even when the control is missing, and a later
    // call looks again.
    std::unique_ptr<CWnd> &item = m_items[nID];
    if (!item && m_hWnd != nullptr) {
        if (::HWND control = ::GetDlgItem(ToWin(m_hWnd), nID)) {
            item = std::make_unique<CWnd>(FromWin(control));
        }
    }
    return item.get();
}

CMenu *CDialog::GetSystemMenu(bool bRevert) {
    ::HMENU menu = ::GetSystemMenu(ToWin(m_hWnd), bRevert ? TRUE : FALSE);
    if (menu == nullptr) {
        return nullptr;
    }
    // Each call replaces the previous CMenu, so a pointer returned earlier no longer points to a
    // live CMenu.
    m_systemMenu = std::make_unique<CMenu>(FromWin(menu));
    return m_systemMenu.get();
}

void CDialog::SetIcon(HICON hIcon, bool bBigIcon) {
    SendMessageA(ToWin(m_hWnd), WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(ToWin(hIcon)));
}

bool CDialog::IsIconic() const {
    return ::IsIconic(ToWin(m_hWnd)) != FALSE;
}

// Without a callback the ticks arrive as WM_TIMER at the dialog procedure, which hands every id
// except the ports watch's to OnTimer.
void CDialog::SetTimer(std::uintptr_t nIDEvent, unsigned nElapse) {
    ::SetTimer(ToWin(m_hWnd), nIDEvent, nElapse, nullptr);
}

void CDialog::KillTimer(std::uintptr_t nIDEvent) {
    ::KillTimer(ToWin(m_hWnd), nIDEvent);
}

void CDialog::EnableJobInput(bool bEnable) {
    m_window->EnableInput(bEnable);
}

void CDialog::WakeForJobCall() {
    // The message is posted, not sent, so the job's call runs later from this thread's message
    // loop as kRunJobCall.
    PostMessageW(ToWin(m_hWnd), DialogWindow::kRunJobCall, 0, 0);
}

void CDialog::RunMessagesUntilJobEnds() {
    // The loop of a modal run: the window's messages, and the system's sent messages (its
    // checks that the window answers among them) while it waits for more.
    bool quit = false;
    WPARAM quitCode = 0;
    while (!m_job->Finished()) {
        MSG msg{};
        while (!m_job->Finished() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A WM_QUIT consumed here would be lost to the outer loop, so it is held and posted
            // again once the job has finished.
            if (msg.message == WM_QUIT) {
                // Kept for the loop that ends the program, once the job has ended.
                quit = true;
                quitCode = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!m_job->Finished()) {
            // Sleeps until input or a sent message arrives; MWMO_INPUTAVAILABLE also wakes it for
            // input already queued.
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
    }
}

void CDialog::OnSysCommand(unsigned, std::intptr_t) {
    // The base handlers hand the message back to the system's default dialog handling.
    m_window->LeaveToDefault();
}

void CDialog::OnTimer(std::uintptr_t) {
    m_window->LeaveToDefault();
}

bool CDialog::OnDeviceChange(unsigned, std::uintptr_t) {
    m_window->LeaveToDefault();
    return true;
}

} // namespace pelmora
