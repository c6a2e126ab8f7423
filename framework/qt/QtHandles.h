#pragma once

#include "framework/Menu.h"
#include "framework/Wnd.h"

class QIcon;
class QMenu;
class QWidget;

namespace pelmora {

// On Qt a window handle is the widget, a menu handle the QMenu and an icon handle the QIcon.
inline QWidget *ToWidget(HWND hWnd) {
    return reinterpret_cast<QWidget *>(hWnd);
}
inline HWND ToHwnd(QWidget *widget) {
    return reinterpret_cast<HWND>(widget);
}
inline QMenu *ToMenu(HMENU hMenu) {
    return reinterpret_cast<QMenu *>(hMenu);
}
inline HMENU ToHmenu(QMenu *menu) {
    return reinterpret_cast<HMENU>(menu);
}
inline const QIcon *ToIcon(HICON hIcon) {
    return reinterpret_cast<const QIcon *>(hIcon);
}
inline HICON ToHicon(const QIcon *icon) {
    return reinterpret_cast<HICON>(const_cast<QIcon *>(icon));
}

} // namespace pelmora
