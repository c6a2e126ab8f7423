// The dialog's members that are the same on every toolkit: the data exchange and the default
// handling of the commands that end a dialog.
#include "framework/Dialog.h"

#include "framework/WinApp.h"

#include <algorithm>

namespace pelmora {

void CDialog::TearDown() {
    // The bound control members belonged to the derived dialog, which is gone already: they
    // are dropped from the list, not detached.
    m_boundControls.clear();
    DestroyWindow();
    ForgetWindow();
}

HWND CDialog::OwnerWindow() {
    CWnd *owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    return owner != nullptr && owner != this ? owner->GetSafeHwnd() : nullptr;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange *) {}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx{this, bSaveAndValidate};
    DoDataExchange(&dx);
    return true;
}

void CDialog::OnCommand(unsigned nID, unsigned nCode) {
    if (nCode != BN_CLICKED) {
        return;
    }
    if (nID == IDOK) {
        OnOK();
    } else if (nID == IDCANCEL) {
        OnCancel();
    }
}

void CDialog::WindowLost() {
    if (JobRunning()) {
        m_bCloseAfterJob = true;
        return;
    }
    OnCommand(IDCANCEL, BN_CLICKED);
}

void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::BindControl(CWnd &control) {
    if (std::find(m_boundControls.begin(), m_boundControls.end(), &control) ==
        m_boundControls.end()) {
        m_boundControls.push_back(&control);
    }
}

void CDialog::ForgetWindow() {
    for (CWnd *control : m_boundControls) {
        control->Attach(nullptr);
    }
    m_boundControls.clear();
    m_items.clear();
    m_systemMenu.reset();
    m_hWnd = nullptr;
}

void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl) {
    if (rControl.GetSafeHwnd() != nullptr) {
        return;
    }
    if (CWnd *item = pDX->m_pDlgWnd->GetDlgItem(nIDC)) {
        rControl.Attach(item->GetSafeHwnd());
        pDX->m_pDlgWnd->BindControl(rControl);
    }
}

} // namespace pelmora
