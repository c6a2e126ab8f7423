#include "ui/WinApp.h"

#include "res/resource.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelmora {

namespace {

CWinApp *g_app = nullptr;

} // namespace

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

QIcon CWinApp::LoadIcon(int nIDResource) const {
    return nIDResource == IDR_MAINFRAME ? QIcon(QStringLiteral(":/pelmora/pelmora.png")) : QIcon();
}

CWinApp *AfxGetApp() {
    return g_app;
}

QWidget *AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

void AfxWinInit(CWinApp &app) {
    // The file itself, so that a renamed copy of the program captions its boxes with its own name.
    app.m_pszAppName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int AfxMessageBox(const std::string &text, unsigned nType) {
    return AfxGetApp()->DoMessageBox(QString::fromStdString(text), nType);
}

} // namespace pelmora
