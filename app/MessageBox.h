#pragma once

#include <QString>

class QWidget;

namespace pelmora {

// Shows a modal message box owned by the owner window: MB_OK with the exclamation icon, MB_YESNO
// with the question icon. Returns IDOK, IDYES or IDNO (closing a Yes/No box counts as No).
int ShowAppMessageBox(QWidget *owner, const QString &caption, const QString &text, unsigned nType);

} // namespace pelmora
