#include "app/MessageBox.h"

#include "ui/WinDefs.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace pelmora {

int ShowAppMessageBox(QWidget *owner, const QString &caption, const QString &text, unsigned nType) {
    const bool yesNo = (nType & 0xF) == MB_YESNO;
    QMessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Warning, caption, text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // A question asked in the middle of a busy spell gets the ordinary pointer while it is shown.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    const int pressed = box.exec();
    if (busy) {
        QApplication::restoreOverrideCursor();
    }
    if (!yesNo) {
        return IDOK;
    }
    return pressed == QMessageBox::Yes ? IDYES : IDNO;
}

} // namespace pelmora
