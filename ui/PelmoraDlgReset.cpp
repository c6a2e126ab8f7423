// The Reset button: the reset procedure on the selected port, talking to the user through the
// application's message boxes and busy cursor.
#include "ui/PelmoraDlg.h"

#include "framework/WinApp.h"
#include "instrument/Conversation.h"
#include "instrument/ResetProcedure.h"
#include "ui/PortList.h"

namespace pelmora {

namespace {

class DialogResetUser final : public ResetUser {
public:
    void ShowMessage(const std::string &text) override { AfxMessageBox(text, MB_OK); }
    bool AskYesNo(const std::string &question) override {
        return AfxMessageBox(question, MB_YESNO) == IDYES;
    }
    void BeginBusy() override { AfxGetApp()->DoWaitCursor(1); }
    void EndBusy() override { AfxGetApp()->DoWaitCursor(-1); }
};

} // namespace

void CPelmoraDlg::OnBnClickedReset() {
    // The port number is taken once: a rebuild of the list under one of the questions does not
    // change the port in use.
    DialogResetUser user;
    RunResetProcedure(m_comPort, SelectedPortNumber(m_portCombo), user);
}

std::string CPelmoraDlg::Query(const char *command) {
    return pelmora::Query(m_comPort, command);
}

void CPelmoraDlg::Command(const char *command) {
    pelmora::Command(m_comPort, command);
}

} // namespace pelmora
