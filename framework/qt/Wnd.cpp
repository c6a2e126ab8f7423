// Window texts and messages on Qt widgets.
#include "framework/Wnd.h"

#include "framework/Defs.h"
#include "framework/qt/QtHandles.h"
#include "framework/qt/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pelmora {

// Picks the setter by the widget's class, tried in this order. A combo box takes the text only
// when it is editable; any other widget, a non-editable combo box among them, gets it as its
// window title. A null handle changes nothing, since every cast of null fails.
void CWnd::SetWindowText(const std::string &text) {
    QWidget *widget = ToWidget(m_hWnd);
    const QString qtext = ToQString(text);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(qtext);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        plain->setPlainText(qtext);
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        rich->setPlainText(qtext);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(qtext);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(qtext);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable()) {
        combo->setEditText(qtext);
    } else if (widget != nullptr) {
        widget->setWindowTitle(qtext);
    }
}

// Follows SetWindowText's order, but any combo box reads its current text, editable or not. A null
// handle gives an empty string.
std::string CWnd::GetWindowText() const {
    QWidget *widget = ToWidget(m_hWnd);
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        text = edit->text();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        text = plain->toPlainText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        text = rich->toPlainText();
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        text = label->text();
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        text = button->text();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        text = combo->currentText();
    } else if (widget != nullptr) {
        text = widget->windowTitle();
    }
    return FromQString(text);
}

// A null handle counts as hidden.
bool CWnd::IsWindowVisible() const {
    const QWidget *widget = ToWidget(m_hWnd);
    return widget != nullptr && widget->isVisible();
}

// Only EM_SETMODIFY has an effect, and every message returns 0, so callers get no result through
// this call.
std::intptr_t CWnd::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) {
    QWidget *widget = ToWidget(m_hWnd);
    if (message == EM_SETMODIFY) {
        // Only edit controls keep a modified flag.
        const bool modified = wParam != 0;
        // Text edits keep the flag on their document and line edits on the widget. A wParam of 0
        // clears it; any other value sets it.
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setModified(modified);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            plain->document()->setModified(modified);
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            rich->document()->setModified(modified);
        }
    }
    return 0;
}

} // namespace pelmora
