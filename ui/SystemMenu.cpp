/*
 * Off Windows, the system menu is a QMenu that this object owns: Minimize and Close go in at
 * construction, and Popup shows it. On Windows, items are appended to the window's native system
 * menu.
 */
#include "ui/SystemMenu.h"

#include "ui/WinDefs.h"

#include <QMenu>
#include <QWidget>

namespace pelmora {

#ifndef _WIN32

namespace {

void AddCommand(QMenu &menu, unsigned id, const QString &text) {
    // The command id is stored in the action's data so that Popup can return it.
    menu.addAction(text)->setData(id);
}

} // namespace

CSystemMenu::CSystemMenu(QWidget &window, bool minimizeBox)
    : m_menu(std::make_unique<QMenu>(&window)) {
    if (minimizeBox) {
        AddCommand(*m_menu, SC_MINIMIZE, QStringLiteral("Mi&nimize"));
    }
    AddCommand(*m_menu, SC_CLOSE, QStringLiteral("&Close\tAlt+F4"));
}

CSystemMenu::~CSystemMenu() = default;

void CSystemMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const QString &text) {
    if (nFlags & MF_SEPARATOR) {
        m_menu->addSeparator();
    } else {
        AddCommand(*m_menu, nIDNewItem, text);
    }
}

unsigned CSystemMenu::Popup(const QPoint &globalPos) {
    const QAction *chosen = m_menu->exec(globalPos);
    // A dismissed menu gives no action and returns 0.
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

#else

CSystemMenu::CSystemMenu(QWidget &window, bool) : m_window(window) {}

CSystemMenu::~CSystemMenu() = default;

void CSystemMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const QString &text) {
    // FALSE gets the window's existing menu instead of resetting it. If there is none, nothing is
    // appended.
    HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(m_window.winId()), FALSE);
    if (menu != nullptr) {
        ::AppendMenuW(menu, nFlags, nIDNewItem, reinterpret_cast<LPCWSTR>(text.utf16()));
    }
}

#endif

} // namespace pelmora
