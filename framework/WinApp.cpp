// The application object's members that are the same on every toolkit.
#include "framework/WinApp.h"

namespace pelmora {

namespace {

// The one application object that AfxGetApp and AfxGetMainWnd read; the constructor sets it and
// the destructor clears it only if it still points at the object being destroyed.
CWinApp *g_app = nullptr;

} // namespace

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    // A busy cursor still counted when the application goes is taken down here, bringing back the
    // cursor it replaced.
    if (m_nWaitCursorCount > 0) {
        ShowWaitCursor(false);
    }
    if (g_app == this) {
        g_app = nullptr;
    }
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::DoWaitCursor(int nCode) {
    const bool wasShown = m_nWaitCursorCount > 0;
    // Example: from 0, +1 gives 1 and shows the cursor, +1 gives 2, -1 gives 1, -1 gives 0 and
    // restores it; a further -1 gives -1, is clamped to 0, and restores nothing.
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        if (!wasShown) {
            ShowWaitCursor(true);
        }
        return;
    }
    m_nWaitCursorCount = 0;
    if (wasShown) {
        ShowWaitCursor(false);
    }
}

void CWinApp::OnAppAbout() {}

void CWinApp::SetRegistryKey(const char *pszRegistryKey) {
    m_pszRegistryKey = pszRegistryKey;
    m_pszProfileName = m_pszAppName;
}

CWinApp *AfxGetApp() {
    return g_app;
}

CWnd *AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

int AfxMessageBox(const std::string &text, unsigned nType, unsigned nIDHelp) {
    // Needs an application object: AfxGetApp's result is used without a check.
    return AfxGetApp()->DoMessageBox(text, nType, nIDHelp);
}

void AfxEnableControlContainer() {}

} // namespace pelmora
