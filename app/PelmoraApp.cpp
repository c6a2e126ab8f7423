#include "app/PelmoraApp.h"

#include "app/AboutDlg.h"
#include "ui/PelmoraDlg.h"

namespace pelmora {

CPelmoraApp::CPelmoraApp() = default;

CPelmoraApp::~CPelmoraApp() = default;

bool CPelmoraApp::InitInstance() {
    InitCommonControls();
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    // The profile's root; the program stores no settings, so no key is ever made.
    SetRegistryKey("Tamrik Instruments");

    CPelmoraDlg dlg;
    m_pMainWnd = &dlg;
    // Every way of ending the dialog leads to the same exit.
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

void CPelmoraApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

} // namespace pelmora
