// The combo box members on a QComboBox; the item data is kept in Qt::UserRole.
#include "framework/ComboBox.h"

#include "framework/Defs.h"
#include "framework/qt/QtHandles.h"
#include "framework/qt/QtText.h"

#include <QComboBox>

namespace pelmora {

namespace {

QComboBox *ComboOf(HWND hWnd) {
    // Every member below needs m_hWnd to be a QComboBox's widget, since the result is used without
    // a check.
    return qobject_cast<QComboBox *>(ToWidget(hWnd));
}

bool IsItem(const QComboBox &combo, int nIndex) {
    // Valid indices run from 0 to count-1; an empty list has none.
    return nIndex >= 0 && nIndex < combo.count();
}

} // namespace

int CComboBox::GetCurSel() const {
    return ComboOf(m_hWnd)->currentIndex();
}

int CComboBox::SetCurSel(int nSelect) {
    QComboBox *combo = ComboOf(m_hWnd);
    const bool valid = IsItem(*combo, nSelect);
    // An index out of range, such as 5 of 3 items or -1, clears the selection (index -1) and
    // returns CB_ERR; GetCurSel then gives -1, which equals CB_ERR.
    combo->setCurrentIndex(valid ? nSelect : -1);
    return valid ? nSelect : CB_ERR;
}

int CComboBox::GetCount() const {
    return ComboOf(m_hWnd)->count();
}

void CComboBox::ResetContent() {
    ComboOf(m_hWnd)->clear();
}

int CComboBox::AddString(const std::string &text) {
    QComboBox *combo = ComboOf(m_hWnd);
    combo->addItem(ToQString(text));
    // addItem appends, so the new item is the last: with 2 items already, this returns 2.
    return combo->count() - 1;
}

std::uintptr_t CComboBox::GetItemData(int nIndex) const {
    const QComboBox *combo = ComboOf(m_hWnd);
    if (!IsItem(*combo, nIndex)) {
        // Out of range, the result is CB_ERR converted to the unsigned type.
        return static_cast<std::uintptr_t>(CB_ERR);
    }
    return combo->itemData(nIndex, Qt::UserRole).toULongLong();
}

int CComboBox::SetItemData(int nIndex, std::uintptr_t dwItemData) {
    QComboBox *combo = ComboOf(m_hWnd);
    if (!IsItem(*combo, nIndex)) {
        return CB_ERR;
    }
    // Kept as qulonglong, so the whole uintptr_t comes back through toULongLong.
    combo->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData), Qt::UserRole);
    return 0;
}

void CComboBox::SetItemToolTip(int nIndex, const std::string &text) {
    QComboBox *combo = ComboOf(m_hWnd);
    if (!IsItem(*combo, nIndex)) {
        return;
    }
    const QString tip = ToQString(text);
    combo->setItemData(nIndex, tip, Qt::ToolTipRole);
    // The control's own tooltip follows the item's only when that item is the selected one.
    if (nIndex == combo->currentIndex()) {
        combo->setToolTip(tip);
    }
}

std::string CComboBox::GetItemToolTip(int nIndex) const {
    const QComboBox *combo = ComboOf(m_hWnd);
    if (!IsItem(*combo, nIndex)) {
        return {};
    }
    // An item given no tooltip yields an empty string.
    return FromQString(combo->itemData(nIndex, Qt::ToolTipRole).toString());
}

} // namespace pelmora
