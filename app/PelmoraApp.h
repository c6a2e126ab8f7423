#pragma once

#include "framework/WinApp.h"

namespace pelmora {

// The application: runs the main dialog modally and ends when it closes. It keeps no settings
// and reads no command-line argument.
class CPelmoraApp : public CWinApp {
public:
    CPelmoraApp();
    ~CPelmoraApp() override;

    bool InitInstance() override;
    void OnAppAbout() override;
};

} // namespace pelmora
