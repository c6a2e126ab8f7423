#pragma once

#include <QString>

#include <memory>

class QMenu;
class QPoint;
class QWidget;

namespace pelmora {

// The window's system menu, to which a dialog appends its own commands. Windows has a real one,
// whose commands arrive as WM_SYSCOMMAND. Linux window managers let no program extend theirs, so
// here it is a menu of the dialog's own, popped up on a right click, Shift+F10 or the Menu key,
// with Minimize (where the window has a minimise box) and Close before the appended items.
class CSystemMenu {
public:
    CSystemMenu(QWidget &window, bool minimizeBox);
    ~CSystemMenu();
    CSystemMenu(const CSystemMenu &) = delete;
    CSystemMenu &operator=(const CSystemMenu &) = delete;

    // MF_SEPARATOR for a separator line, MF_STRING for a command with its id and text.
    void AppendMenu(unsigned nFlags, unsigned nIDNewItem = 0, const QString &text = {});

#ifndef _WIN32
    // Shows the menu at a global position until the user chooses or dismisses it; returns the
    // command chosen, 0 for none.
    unsigned Popup(const QPoint &globalPos);
    QMenu &Menu() {
        return *m_menu;
    }

private:
    std::unique_ptr<QMenu> m_menu;
#else
private:
    QWidget &m_window;
#endif
};

} // namespace pelmora
