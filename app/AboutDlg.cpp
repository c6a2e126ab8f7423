/*
 * Constructs the About box from its dialog template, IDD, adding no behaviour.
 */
#include "app/AboutDlg.h"

namespace pelmora {

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

CAboutDlg::~CAboutDlg() = default;

} // namespace pelmora
