// The application object's members on Qt: message boxes, the wait cursor, icons and names.
#include "framework/WinApp.h"

#include "framework/MessageBoxStyle.h"
#include "framework/qt/QtHandles.h"
#include "framework/qt/QtText.h"
#include "res/Strings.h"
#include "res/resource.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

namespace pelmora {

int CWinApp::DoMessageBox(const std::string &prompt, unsigned nType, unsigned) {
    const unsigned style = MessageBoxStyle(nType);
    const bool yesNo = (style & MB_TYPEMASK) == MB_YESNO;
    const QMessageBox::Icon icon =
        (style & MB_ICONMASK) == MB_ICONQUESTION ? QMessageBox::Question : QMessageBox::Warning;
    QWidget *owner = m_pMainWnd != nullptr ? ToWidget(m_pMainWnd->GetSafeHwnd()) : nullptr;
    QMessageBox box(icon, ToQString(m_pszAppName), ToQString(prompt),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.setDefaultButton((style & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::No
                                                                   : QMessageBox::Yes);
    }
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
    // Closing a Yes/No box counts as No.
    return pressed == QMessageBox::Yes ? IDYES : IDNO;
}

void CWinApp::ShowWaitCursor(bool bWait) {
    if (bWait) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

HICON CWinApp::LoadIcon(unsigned nIDResource) const {
    if (nIDResource != IDR_MAINFRAME) {
        return nullptr;
    }
    // Shared for the program's life, as the system's icons are.
    static const auto *icon = new QIcon(QStringLiteral(":/pelmora/pelmora.png"));
    return ToHicon(icon);
}

void AfxWinInit(CWinApp &app) {
    // The file itself, so that a renamed copy of the program captions its boxes with its own name.
    app.m_pszExeName =
        FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    app.m_pszAppName = app.m_pszExeName;
}

void InitCommonControls() {
    // Qt draws its controls with the platform's style; there is nothing to register.
}

std::string AfxLoadString(unsigned nID) {
    return LoadResourceString(static_cast<int>(nID));
}

} // namespace pelmora
