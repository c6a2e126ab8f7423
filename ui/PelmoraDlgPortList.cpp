// The port list of the main dialog: filled at start, rebuilt 500 ms after the last notice of a
// device change.
#include "ui/PelmoraDlg.h"

#include "ui/PortList.h"

namespace pelmora {

void CPelmoraDlg::RefreshPortList(CComboBox *pCombo, int nPreferredPort, bool bSelectNewPort) {
    FillPortList(*pCombo, nPreferredPort, bSelectNewPort, m_portSource);
}

bool CPelmoraDlg::OnDeviceChange(unsigned nEventType, std::uintptr_t dwData) {
    // Every notice starts the delay over, so a burst gives one rebuild after its last notice.
    KillTimer(PORT_REFRESH_TIMER);
    SetTimer(PORT_REFRESH_TIMER, kPortRefreshDelayMs);
    return CDialog::OnDeviceChange(nEventType, dwData);
}

void CPelmoraDlg::OnTimer(std::uintptr_t nIDEvent) {
    if (nIDEvent == PORT_REFRESH_TIMER) {
        KillTimer(PORT_REFRESH_TIMER);
        if (m_resetPort) {
            RefreshPortListDuringReset();
        } else {
            RefreshPortList(&m_portCombo, 0, true);
        }
    } else {
        CDialog::OnTimer(nIDEvent);
    }
}

void CPelmoraDlg::RefreshPortListDuringReset() {
    // The reset's port wins when present; when it is gone, no other port takes its place.
    if (const int arrived = FillPortList(m_portCombo, *m_resetPort, false, m_portSource)) {
        m_portArrivedDuringReset = arrived;
    }
}

} // namespace pelmora
