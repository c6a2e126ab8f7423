#pragma once

#include <string>

namespace pelmora {

// The toolkit's menu behind a CMenu.
struct NativeMenu;
using HMENU = NativeMenu *;

// A menu by its handle; here, a window's system menu.
class CMenu {
public:
    explicit CMenu(HMENU hMenu) : m_hMenu(hMenu) {}

    // MF_SEPARATOR for a separator line, MF_STRING for a command with its id and text.
    bool AppendMenu(unsigned nFlags, unsigned nIDNewItem = 0, const std::string &text = {});

    HMENU m_hMenu;
};

} // namespace pelmora
