// The program's entry on Qt: starts Qt, names the application after its executable, runs the
// application object's InitInstance and returns ExitInstance's result as the exit status.
#include "framework/WinApp.h"
#include "framework/qt/QtHandles.h"
#include "res/resource.h"

#include <QApplication>

namespace pelmora {

namespace {

int AfxWinMain(int argc, char *argv[]) {
    // Qt sees the program's name only: command-line arguments change nothing.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApp(qtArgc, argv);
    CWinApp &app = *AfxGetApp();
    AfxWinInit(app);
    QApplication::setWindowIcon(*ToIcon(app.LoadIcon(IDR_MAINFRAME)));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));
    // InitInstance runs the main dialog to its end; no message loop follows it.
    app.InitInstance();
    return app.ExitInstance();
}

} // namespace

} // namespace pelmora

int main(int argc, char *argv[]) {
    return pelmora::AfxWinMain(argc, argv);
}
