#pragma once

#include "framework/Defs.h"
#include "framework/Wnd.h"

#include <cstdint>
#include <string>

namespace pelmora {

// A combo box control, with the members of the CB_* messages. The program's lists are unsorted
// drop-down lists: AddString appends, and an index stays its item's until the list is reset.
class CComboBox : public CWnd {
public:
    // The selected index, or CB_ERR when nothing is selected.
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetCount() const;
    void ResetContent();
    // Appends an item; returns its index.
    int AddString(const std::string &text);
    std::uintptr_t GetItemData(int nIndex) const;
    int SetItemData(int nIndex, std::uintptr_t dwItemData);
    // The tooltip of an item: the control shows the selected item's.
    void SetItemToolTip(int nIndex, const std::string &text);
    std::string GetItemToolTip(int nIndex) const;
};

} // namespace pelmora
