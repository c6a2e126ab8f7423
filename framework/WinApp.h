#pragma once

#include "framework/Defs.h"
#include "framework/Wnd.h"

#include <string>

namespace pelmora {

// The application object. Exactly one exists; the entry point (AfxWinMain) derives its name
// from the executable, runs InitInstance and ends with ExitInstance's result.
class CWinApp {
public:
    // Without a name the framework gives the application the executable's name.
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Runs the program; false means no message loop follows.
    virtual bool InitInstance();
    // The end-of-run step; its result is the process exit status.
    virtual int ExitInstance();
    // Shows a modal message box captioned with the application name and owned by the main
    // window; without an icon in nType, MB_OK gets the exclamation and MB_YESNO the question
    // mark. Enter presses the first button, or the second with MB_DEFBUTTON2. Returns the id of
    // the button pressed.
    virtual int DoMessageBox(const std::string &prompt, unsigned nType, unsigned nIDPrompt);
    // The counted busy cursor: 1 begins, -1 ends. The begin that raises the count from 0 keeps
    // the cursor in force before, which comes back when the count falls to 0 or below (the
    // count then being 0).
    virtual void DoWaitCursor(int nCode);
    // Runs the About box.
    virtual void OnAppAbout();

    // The icon resource with that id at the system's standard size; a shared handle.
    HICON LoadIcon(unsigned nIDResource) const;
    // Records the registry root of the profile; nothing is read or written.
    void SetRegistryKey(const char *pszRegistryKey);

    int WaitCursorCount() const { return m_nWaitCursorCount; }

    // The executable's file name without directory and extension, and the application's name.
    std::string m_pszExeName;
    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    std::string m_pszProfileName;
    // The main window: message boxes are owned by it.
    CWnd *m_pMainWnd = nullptr;

private:
    // Shows the system's wait cursor, or brings back the one it replaced.
    void ShowWaitCursor(bool bWait);

    int m_nWaitCursorCount = 0;
};

// The application object, or nullptr while there is none.
CWinApp *AfxGetApp();
CWnd *AfxGetMainWnd();
// Records the names of the application from the running executable.
void AfxWinInit(CWinApp &app);
// The application message box: returns IDOK, IDYES or IDNO.
int AfxMessageBox(const std::string &text, unsigned nType = MB_OK, unsigned nIDHelp = 0);
// ActiveX hosting in dialogs: no dialog of the program holds a control of that kind.
void AfxEnableControlContainer();
// Registers the common controls' window classes where the toolkit has them.
void InitCommonControls();
// The text of a string resource, or an empty string.
std::string AfxLoadString(unsigned nID);

} // namespace pelmora
