/*
 * Sets up the main dialog and routes its commands. The constructors keep a PortSource (by default
 * the machine's ports) and the application icon. OnInitDialog appends the About and Reset history
 * items to the system menu when their strings load, sets both icons and fills the port list.
 * OnCommand sends button clicks to their handlers and everything else to CDialog, and OnSysCommand
 * does the same for the menu ids it added.
 */
#include "ui/PelmoraDlg.h"

#include "framework/WinApp.h"
#include "ui/ResetHistoryDlg.h"

namespace pelmora {

// Delegating means both constructors take the same initialization path.
CPelmoraDlg::CPelmoraDlg(CWnd *pParent) : CPelmoraDlg(MachinePortSource(), pParent) {}

CPelmoraDlg::CPelmoraDlg(PortSource portSource, CWnd *pParent)
    : CDialog(IDD, pParent), m_portSource(std::move(portSource)) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CPelmoraDlg::~CPelmoraDlg() = default;

void CPelmoraDlg::DoDataExchange(CDataExchange *pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORT_COMBO, m_portCombo);
}

bool CPelmoraDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu *pSysMenu = GetSystemMenu(false)) {
        const std::string strAboutMenu = AfxLoadString(IDS_ABOUTBOX);
        // An empty string omits the item, and the separator is added only together with About.
        if (!strAboutMenu.empty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
        const std::string strHistoryMenu = AfxLoadString(IDS_RESET_HISTORY);
        if (!strHistoryMenu.empty()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_RESET_HISTORY, strHistoryMenu);
        }
    }
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    // With no port asked for and bSelectNewPort false, the first two selection rules cannot apply,
    // so this keeps a previous choice if there is one, else selects "<Auto>".
    RefreshPortList(&m_portCombo, 0, false);
    return true;
}

void CPelmoraDlg::OnCommand(unsigned nID, unsigned nCode) {
    if (nCode != BN_CLICKED) {
        CDialog::OnCommand(nID, nCode);
        return;
    }
    switch (nID) {
    case IDOK:
        OnBnClickedOk();
        break;
    case IDCANCEL:
        OnBnClickedCancel();
        break;
    case IDC_RESET:
        OnBnClickedReset();
        break;
    case IDC_FORCE:
        OnBnClickedForce();
        break;
    default:
        CDialog::OnCommand(nID, nCode);
        break;
    }
}

void CPelmoraDlg::OnSysCommand(unsigned nID, std::intptr_t lParam) {
    // Both ids are compared after masking the low four bits of nID.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        AfxGetApp()->OnAppAbout();
    } else if ((nID & 0xFFF0) == IDM_RESET_HISTORY) {
        CResetHistoryDlg history(this);
        history.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CPelmoraDlg::OnBnClickedOk() {
    OnOK();
}

void CPelmoraDlg::OnBnClickedCancel() {
    OnCancel();
}

void CPelmoraDlg::OnBnClickedForce() {
    AfxMessageBox("Forcing update.", MB_OK);
}

} // namespace pelmora
