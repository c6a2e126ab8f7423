// The system menu on a QMenu; a command's id is kept as its action's data.
#include "framework/Menu.h"

#include "framework/Defs.h"
#include "framework/qt/QtHandles.h"
#include "framework/qt/QtText.h"

#include <QMenu>

namespace pelmora {

bool CMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const std::string &text) {
    QMenu *menu = ToMenu(m_hMenu);
    if ((nFlags & MF_SEPARATOR) != 0) {
        menu->addSeparator();
    } else {
        menu->addAction(ToQString(text))->setData(nIDNewItem);
    }
    return true;
}

} // namespace pelmora
