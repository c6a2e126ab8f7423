#pragma once

#include "framework/Dialog.h"
#include "res/resource.h"

namespace pelmora {

// The About box: the icon, "Pelmora - RESET", the version and a default OK button. The dialog
// framework does the rest: OK and Enter end it with IDOK, Escape and the close box with IDCANCEL.
class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };

    CAboutDlg();
    ~CAboutDlg() override;
};

} // namespace pelmora
