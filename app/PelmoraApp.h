#pragma once

#include "app/WaitCursor.h"
#include "ui/WinApp.h"

namespace pelmora {

// The application: runs the main dialog modally and ends when it closes. It keeps no settings
// and reads no command-line argument.
class CPelmoraApp : public CWinApp {
public:
    CPelmoraApp();
    ~CPelmoraApp() override;

    bool InitInstance() override;
    int DoMessageBox(const QString &prompt, unsigned nType) override;
    void DoWaitCursor(int nCode) override;
    void OnAppAbout() override;

    int WaitCursorCount() const { return m_waitCursor.Count(); }

private:
    WaitCursor m_waitCursor;
};

} // namespace pelmora
