/*
 * Keeps Qt's override cursor in step with a count of busy begins and ends.
 */
#include "app/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace pelmora {

WaitCursor::~WaitCursor() {
    if (m_nWaitCursorCount > 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void WaitCursor::Change(int nCode) {
    const bool wasShown = m_nWaitCursorCount > 0;
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount > 0) {
        if (!wasShown) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return;
    }
    // Clamps the count at 0; left at -1 after an extra Change(-1), the next begin would bring it
    // only to 0 and show no cursor.
    m_nWaitCursorCount = 0;
    if (wasShown) {
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace pelmora
