#include "app/PelmoraApp.h"

#include "app/AboutDlg.h"
#include "app/MessageBox.h"
#include "ui/PelmoraDlg.h"

namespace pelmora {

CPelmoraApp::CPelmoraApp() = default;

CPelmoraApp::~CPelmoraApp() = default;

bool CPelmoraApp::InitInstance() {
    // No common controls to register, no registry root to set: Qt draws the controls with the
    // platform's style, and the program stores no settings.
    CPelmoraDlg dlg;
    m_pMainWnd = &dlg;
    // Every way of ending the dialog leads to the same exit.
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

int CPelmoraApp::DoMessageBox(const QString &prompt, unsigned nType) {
    return ShowAppMessageBox(m_pMainWnd, m_pszAppName, prompt, nType);
}

void CPelmoraApp::DoWaitCursor(int nCode) {
    m_waitCursor.Change(nCode);
}

void CPelmoraApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

} // namespace pelmora
