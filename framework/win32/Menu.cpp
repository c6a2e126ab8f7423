// The system menu through AppendMenuW.
#include "framework/Menu.h"

#include "framework/win32/WideText.h"
#include "framework/win32/WinApi.h"

namespace pelmora {

bool CMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const std::string &text) {
    const std::wstring wide = WideFromUtf8(text);
    // A separator goes in with no text; the result is false when AppendMenuW fails.
    const wchar_t *item = (nFlags & MF_SEPARATOR) != 0 ? nullptr : wide.c_str();
    return AppendMenuW(ToWin(m_hMenu), nFlags, nIDNewItem, item) != FALSE;
}

} // namespace pelmora
