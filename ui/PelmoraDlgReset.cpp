// The Reset button: the reset procedure on the selected port, off the window's thread, talking
// to the user through the application's message boxes and busy cursor on the window's thread.
#include "ui/PelmoraDlg.h"

#include "framework/WinApp.h"
#include "instrument/Conversation.h"
#include "instrument/ResetProcedure.h"
#include "ui/PortList.h"

namespace pelmora {

namespace {

// Each of the procedure's turns to the user is run by the dialog's thread, which the procedure
// waits for: the boxes and the busy cursor come in the procedure's order, as on one thread.
class DialogResetUser final : public ResetUser {
public:
    explicit DialogResetUser(CDialog &dialog) : m_dialog(dialog) {}

    void ShowMessage(const std::string &text) override {
        m_dialog.CallWindowThread([&text] { AfxMessageBox(text, MB_OK); });
    }
    // Both questions are about erasing something: Enter answers No.
    bool AskYesNo(const std::string &question) override {
        bool yes = false;
        m_dialog.CallWindowThread([&question, &yes] {
            yes = AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) == IDYES;
        });
        return yes;
    }
    void BeginBusy() override {
        m_dialog.CallWindowThread([] { AfxGetApp()->DoWaitCursor(1); });
    }
    void EndBusy() override {
        m_dialog.CallWindowThread([] { AfxGetApp()->DoWaitCursor(-1); });
    }

private:
    CDialog &m_dialog;
};

} // namespace

void CPelmoraDlg::OnBnClickedReset() {
    // The port number is taken once, here. The procedure owns m_comPort on its thread until it
    // has ended.
    const int portNumber = SelectedPortNumber(m_portCombo);
    // Until the reset has ended, the list shows the port in use (the last box included).
    m_resetPort = portNumber;
    m_portArrivedDuringReset = 0;
    DialogResetUser user(*this);
    RunJob([this, portNumber, &user] { RunResetProcedure(m_comPort, portNumber, user); });
    m_resetPort.reset();
    if (m_portArrivedDuringReset != 0) {
        SelectPortNumber(m_portCombo, m_portArrivedDuringReset);
    }
}

std::string CPelmoraDlg::Query(const char *command) {
    return pelmora::Query(m_comPort, command);
}

void CPelmoraDlg::Command(const char *command) {
    pelmora::Command(m_comPort, command);
}

} // namespace pelmora
