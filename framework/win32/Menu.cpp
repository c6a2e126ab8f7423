// The system menu through AppendMenuA.
#include "framework/Menu.h"

#include "framework/win32/WinApi.h"

namespace pelmora {

bool CMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const std::string &text) {
    const char *item = (nFlags & MF_SEPARATOR) != 0 ? nullptr : text.c_str();
    return AppendMenuA(ToWin(m_hMenu), nFlags, nIDNewItem, item) != FALSE;
}

} // namespace pelmora
