#include "ui/PelmoraDlg.h"

#include "ui/DeviceChangeWatcher.h"
#include "ui/PortList.h"
#include "ui/SystemMenu.h"
#include "ui/WinApp.h"

#include "res/Strings.h"

#include <QComboBox>

namespace pelmora {

CPelmoraDlg::CPelmoraDlg(QWidget *pParent) : CPelmoraDlg(MachinePortSource(), pParent) {}

CPelmoraDlg::CPelmoraDlg(PortSource portSource, QWidget *pParent)
    : CDialog(IDD, pParent), m_portSource(std::move(portSource)) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CPelmoraDlg::~CPelmoraDlg() = default;

void CPelmoraDlg::DoDataExchange() {
    CDialog::DoDataExchange();
    DDX_Control(*this, IDC_PORT_COMBO, m_portCombo);
}

bool CPelmoraDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CSystemMenu *pSysMenu = GetSystemMenu()) {
        const QString strAboutMenu = QString::fromUtf8(LoadResourceString(IDS_ABOUTBOX));
        if (!strAboutMenu.isEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }
    setWindowIcon(m_hIcon);

    ShowSelectedPortToolTip(*m_portCombo);
    auto *watcher = new DeviceChangeWatcher(*this, m_portSource.watchedDirectory);
    connect(
        watcher, &DeviceChangeWatcher::DeviceChanged, this,
        [this](unsigned nEventType, std::uintptr_t dwData) { OnDeviceChange(nEventType, dwData); });
    RefreshPortList(m_portCombo, 0, false);
    return true;
}

void CPelmoraDlg::OnCommand(int nID) {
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
        CDialog::OnCommand(nID);
        break;
    }
}

void CPelmoraDlg::OnSysCommand(unsigned nID, std::intptr_t lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        AfxGetApp()->OnAppAbout();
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
