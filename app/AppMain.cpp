#include "app/AppMain.h"

#include "res/resource.h"
#include "ui/WinApp.h"

#include <QApplication>

namespace pelmora {

int AfxWinMain(int argc, char *argv[]) {
    // Qt sees the program's name only: command-line arguments change nothing.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApp(qtArgc, argv);
    CWinApp &app = *AfxGetApp();
    AfxWinInit(app);
    QApplication::setWindowIcon(app.LoadIcon(IDR_MAINFRAME));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));
    // InitInstance runs the main dialog to its end; no message loop follows it.
    app.InitInstance();
    return app.ExitInstance();
}

} // namespace pelmora
