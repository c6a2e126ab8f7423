// The dialog's members on Qt.
#include "framework/Dialog.h"

#include "framework/DialogJob.h"

#include "framework/WinApp.h"
#include "framework/qt/DialogWindow.h"
#include "framework/qt/QtHandles.h"
#include "res/DialogTemplate.h"

#include <QCoreApplication>

namespace pelmora {

// Resetting m_window deletes the DialogWindow, whose destructor takes the dialog off the device
// and lost-window watches.
CDialog::CDialog(unsigned nIDTemplate, CWnd *pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    TearDown();
}

void CDialog::DestroyWindow() {
    // Resetting m_window deletes the DialogWindow, whose destructor takes the dialog off the
    // device and lost-window watches.
    m_window.reset();
}

// Returns -1 when no template has the dialog's id; otherwise it returns the value that EndDialog
// passed to done(), read after exec's nested loop ends.
int CDialog::DoModal() {
    if (!Create()) {
        return -1;
    }
    const int result = m_window->exec();
    DestroyWindow();
    ForgetWindow();
    return result;
}

// A second call keeps the existing window. m_hWnd and the system menu are set before OnInitDialog,
// so the handler can already reach controls and menu items.
bool CDialog::Create() {
    if (m_window) {
        return true;
    }
    const DialogTemplate *dialogTemplate = FindDialogTemplate(static_cast<int>(m_nIDTemplate));
    if (dialogTemplate == nullptr) {
        return false;
    }
    m_window = std::make_unique<DialogWindow>(*this, *dialogTemplate, ToWidget(OwnerWindow()));
    m_hWnd = ToHwnd(m_window.get());
    m_systemMenu = std::make_unique<CMenu>(ToHmenu(&m_window->SystemMenu()));
    // When OnInitDialog returns false, the focus stays wherever the handler put it.
    if (OnInitDialog()) {
        m_window->FocusFirstTabStop();
    }
    return true;
}

void CDialog::EndDialog(int nResult) {
    if (m_window) {
        m_window->done(nResult);
    }
}

CWnd *CDialog::GetDlgItem(int nID) {
    // operator[] stores an empty entry for an unknown id and nullptr is returned, so a later call
    // looks for the control again; a found control's CWnd is made once and kept in m_items.
    std::unique_ptr<CWnd> &item = m_items[nID];
    if (!item && m_window) {
        if (QWidget *control = m_window->Control(nID)) {
            item = std::make_unique<CWnd>(ToHwnd(control));
        }
    }
    return item.get();
}

CMenu *CDialog::GetSystemMenu(bool) {
    return m_systemMenu.get();
}

void CDialog::SetIcon(HICON hIcon, bool) {
    if (m_window && hIcon != nullptr) {
        m_window->setWindowIcon(*ToIcon(hIcon));
    }
}

bool CDialog::IsIconic() const {
    return m_window && m_window->isMinimized();
}

void CDialog::SetTimer(std::uintptr_t nIDEvent, unsigned nElapse) {
    if (m_window) {
        m_window->SetTimer(nIDEvent, nElapse);
    }
}

void CDialog::KillTimer(std::uintptr_t nIDEvent) {
    if (m_window) {
        m_window->KillTimer(nIDEvent);
    }
}

void CDialog::OnSysCommand(unsigned nID, std::intptr_t) {
    // The low four bits of a system-command id are masked off, so a variant of SC_CLOSE still
    // matches.
    switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
        m_window->showMinimized();
        break;
    case SC_CLOSE:
        // Close from the system menu goes the same way as the close box and Escape.
        OnCommand(IDCANCEL, BN_CLICKED);
        break;
    default:
        break;
    }
}

void CDialog::EnableJobInput(bool bEnable) {
    m_window->EnableInput(bEnable);
}

void CDialog::WakeForJobCall() {
    m_window->WakeForJobCall();
}

void CDialog::RunMessagesUntilJobEnds() {
    // Each pass blocks until some event is handled, so Finished is rechecked only after an event
    // arrives.
    while (!m_job->Finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void CDialog::OnTimer(std::uintptr_t) {}

bool CDialog::OnDeviceChange(unsigned, std::uintptr_t) {
    // The default ignores the notice; a dialog that lists ports overrides it.
    return true;
}

} // namespace pelmora
