// The combo box members as the CB_* messages to the control, texts in UTF-16; the item tips are
// kept by the dialog that holds the control.
#include "framework/ComboBox.h"

#include "framework/win32/DialogWindow.h"
#include "framework/win32/WideText.h"

namespace pelmora {

namespace {

// The tips live in the parent dialog's DialogWindow, one vector per combo box, made on first
// asking. A parent that is not a DialogWindow, or one past WM_NCDESTROY whose slot is cleared,
// gives nullptr, and the tip members then do nothing.
std::vector<std::string> *TipsOf(::HWND combo) {
    DialogWindow *dialog = DialogWindow::FromHandle(GetParent(combo));
    return dialog != nullptr ? &dialog->ItemTips(combo) : nullptr;
}

void ShowSelectedTip(::HWND combo) {
    if (DialogWindow *dialog = DialogWindow::FromHandle(GetParent(combo))) {
        dialog->ShowSelectedTip(combo);
    }
}

} // namespace

int CComboBox::GetCurSel() const {
    return static_cast<int>(SendMessageW(ToWin(m_hWnd), CB_GETCURSEL, 0, 0));
}

// The tooltip is refreshed after every selection, because ShowSelectedTip reads the selection back
// from the control.
int CComboBox::SetCurSel(int nSelect) {
    const auto result = static_cast<int>(
        SendMessageW(ToWin(m_hWnd), CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
    ShowSelectedTip(ToWin(m_hWnd));
    return result;
}

int CComboBox::GetCount() const {
    return static_cast<int>(SendMessageW(ToWin(m_hWnd), CB_GETCOUNT, 0, 0));
}

void CComboBox::ResetContent() {
    SendMessageW(ToWin(m_hWnd), CB_RESETCONTENT, 0, 0);
    // Clearing the tips keeps them indexed like the now empty list.
    if (std::vector<std::string> *tips = TipsOf(ToWin(m_hWnd))) {
        tips->clear();
    }
    ShowSelectedTip(ToWin(m_hWnd));
}

int CComboBox::AddString(const std::string &text) {
    const std::wstring wide = WideFromUtf8(text);
    return static_cast<int>(
        SendMessageW(ToWin(m_hWnd), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

std::uintptr_t CComboBox::GetItemData(int nIndex) const {
    return static_cast<std::uintptr_t>(
        SendMessageW(ToWin(m_hWnd), CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}

int CComboBox::SetItemData(int nIndex, std::uintptr_t dwItemData) {
    return static_cast<int>(SendMessageW(ToWin(m_hWnd), CB_SETITEMDATA, static_cast<WPARAM>(nIndex),
                                         static_cast<LPARAM>(dwItemData)));
}

// Indices outside the control's items are ignored. The vector grows to reach the index: with one
// tip stored, index 3 resizes it to four, and items 1 and 2 get empty tips, which show no tooltip.
void CComboBox::SetItemToolTip(int nIndex, const std::string &text) {
    std::vector<std::string> *tips = TipsOf(ToWin(m_hWnd));
    if (tips == nullptr || nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    if (tips->size() <= static_cast<std::size_t>(nIndex)) {
        tips->resize(static_cast<std::size_t>(nIndex) + 1);
    }
    (*tips)[static_cast<std::size_t>(nIndex)] = text;
    // Only the selected item's tip is on show, so only a change to it needs a refresh.
    if (nIndex == GetCurSel()) {
        ShowSelectedTip(ToWin(m_hWnd));
    }
}

std::string CComboBox::GetItemToolTip(int nIndex) const {
    const std::vector<std::string> *tips = TipsOf(ToWin(m_hWnd));
    // An item past the stored tips has none and gives an empty string.
    if (tips == nullptr || nIndex < 0 || static_cast<std::size_t>(nIndex) >= tips->size()) {
        return {};
    }
    return (*tips)[static_cast<std::size_t>(nIndex)];
}

} // namespace pelmora
