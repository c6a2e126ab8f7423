#pragma once

#include "ui/WinDefs.h"

#include <QIcon>
#include <QString>

#include <string>

class QWidget;

namespace pelmora {

// The application object as the dialogs see it, after the Windows framework's CWinApp. The
// program's one application object (app/) provides the message boxes, the busy cursor and the
// About box; the dialogs reach it through AfxGetApp().
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Runs the program; false means no message loop follows.
    virtual bool InitInstance() = 0;
    // The end-of-run step; its result is the process exit status.
    virtual int ExitInstance() { return 0; }
    // Shows a message box captioned with the application name, owned by the main window, and
    // returns the id of the button pressed.
    virtual int DoMessageBox(const QString &prompt, unsigned nType) = 0;
    // The counted busy cursor: 1 begins, -1 ends.
    virtual void DoWaitCursor(int nCode) = 0;
    // Runs the About box.
    virtual void OnAppAbout() = 0;

    // The icon resource with that id.
    QIcon LoadIcon(int nIDResource) const;

    // The running executable's file name without directory and extension (AfxWinInit).
    QString m_pszAppName;
    // The main window; message boxes and the About box are owned by it.
    QWidget *m_pMainWnd = nullptr;
};

// The application object, or nullptr before it is constructed.
CWinApp *AfxGetApp();
QWidget *AfxGetMainWnd();
// Derives the application name from the running executable; needs the QApplication.
void AfxWinInit(CWinApp &app);
// The application message box: returns IDOK, IDYES or IDNO.
int AfxMessageBox(const std::string &text, unsigned nType = MB_OK);

} // namespace pelmora
