#pragma once

#include "framework/ComboBox.h"
#include "framework/Dialog.h"
#include "framework/qt/QtHandles.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>

namespace pelmora::test {

// The Qt widgets behind the framework's windows, for tests that drive them as a user would.
inline QDialog *WindowOf(const CDialog &dialog) {
    return static_cast<QDialog *>(ToWidget(dialog.GetSafeHwnd()));
}

template <class Widget> Widget *ControlOf(CDialog &dialog, int nID) {
    CWnd *item = dialog.GetDlgItem(nID);
    return item != nullptr ? qobject_cast<Widget *>(ToWidget(item->GetSafeHwnd())) : nullptr;
}

inline QComboBox *ComboOf(const CComboBox &combo) {
    return qobject_cast<QComboBox *>(ToWidget(combo.GetSafeHwnd()));
}

inline QMenu *SystemMenuOf(CDialog &dialog) {
    return ToMenu(dialog.GetSystemMenu(false)->m_hMenu);
}

} // namespace pelmora::test
