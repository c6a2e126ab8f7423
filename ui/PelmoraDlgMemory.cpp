// The main dialog's instrument memory access: each member delegates to the memory access of
// the instrument layer over m_comPort, which the caller has opened at the instrument's rate.
#include "ui/PelmoraDlg.h"

#include "instrument/MemoryAccess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstdarg>

namespace pelmora {

namespace {

// Sets the text a control shows, as a window text is set on any control.
void SetControlText(QWidget *control, const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->setPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->setPlainText(text);
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable()) {
        combo->setEditText(text);
    } else if (control != nullptr) {
        control->setWindowTitle(text);
    }
}

// Clears an edit control's modified flag, so that a text the program set is not the user's
// change. Other controls have none.
void ClearModified(QWidget *control) {
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setModified(false);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->document()->setModified(false);
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->document()->setModified(false);
    }
}

} // namespace

bool CPelmoraDlg::MemReadFloat(int nAddress, bool bLastFieldZero, float &fValue) {
    return pelmora::MemReadFloat(m_comPort, nAddress, bLastFieldZero, fValue);
}

bool CPelmoraDlg::MemReadShort(int nAddress, bool bLastFieldZero, short &nValue) {
    return pelmora::MemReadShort(m_comPort, nAddress, bLastFieldZero, nValue);
}

bool CPelmoraDlg::MemReadByte(int nAddress, bool bLastFieldZero, unsigned char &byValue) {
    return pelmora::MemReadByte(m_comPort, nAddress, bLastFieldZero, byValue);
}

bool CPelmoraDlg::MemReadBlock(int nAddress, bool bLastFieldZero, unsigned char *pBuffer,
                               int nLength) {
    return pelmora::MemReadBlock(m_comPort, nAddress, bLastFieldZero, pBuffer, nLength);
}

bool CPelmoraDlg::MemWriteFloat(int nAddress, bool bLastFieldZero, float fValue) {
    return pelmora::MemWriteFloat(m_comPort, nAddress, bLastFieldZero, fValue);
}

bool CPelmoraDlg::MemWriteShort(int nAddress, bool bLastFieldZero, short nValue) {
    return pelmora::MemWriteShort(m_comPort, nAddress, bLastFieldZero, nValue);
}

bool CPelmoraDlg::MemWriteByte(int nAddress, bool bLastFieldZero, unsigned char byValue) {
    return pelmora::MemWriteByte(m_comPort, nAddress, bLastFieldZero, byValue);
}

bool CPelmoraDlg::MemWriteBlock(int nAddress, bool bLastFieldZero, const unsigned char *pBytes,
                                int nLength) {
    return pelmora::MemWriteBlock(m_comPort, nAddress, bLastFieldZero, pBytes, nLength);
}

int CPelmoraDlg::HexByteValue(const char *pszText) {
    return pelmora::HexByteValue(pszText);
}

bool CPelmoraDlg::QueryFormatted(std::string &strReply, const char *pszFormat, ...) {
    va_list values;
    va_start(values, pszFormat);
    const bool bAnswered = QueryFormattedV(m_comPort, strReply, pszFormat, values);
    va_end(values);
    return bAnswered;
}

void CPelmoraDlg::SetItemTextFormatted(int nID, const char *pszFormat, ...) {
    va_list values;
    va_start(values, pszFormat);
    const std::string text = FormatTextV(pszFormat, values);
    va_end(values);
    SetControlText(GetDlgItem(nID), QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
    ClearModified(GetDlgItem(nID));
}

} // namespace pelmora
