// The Reset button: the reset procedure on the selected port, off the window's thread, talking
// to the user through the application's message boxes and busy cursor on the window's thread.
#include "ui/PelmoraDlg.h"

#include "framework/WinApp.h"
#include "instrument/Conversation.h"
#include "instrument/ErrorAnswer.h"
#include "instrument/ResetProcedure.h"
#include "record/KeepRecord.h"
#include "serial/ports/PortMap.h"
#include "ui/PortList.h"

namespace pelmora {

namespace {

// Each of the procedure's turns to the user is run by the dialog's thread, which the procedure
// waits for: the boxes and the busy cursor come in the procedure's order, as on one thread.
class DialogResetUser final : public ResetUser {
public:
    explicit DialogResetUser(CDialog &dialog) : m_dialog(dialog) {}

    void ShowMessage(const std::string &text) override {
        // The outcome's box also says, after it, that the reset could not be recorded.
        const std::string shown = m_recordProblem ? text + "\n\n" + *m_recordProblem : text;
        m_recordProblem.reset();
        m_dialog.CallWindowThread([&shown] { AfxMessageBox(shown, MB_OK); });
    }
    // Keeps the record of the reset on `portNumber` once its outcome is known.
    ResetEnded RecordKeeper(int portNumber) {
        return [this, portNumber](ResetOutcome outcome, const ResetHeard &heard) {
            const PortMap ports = PortMap::FromEnvironment();
            const std::string name = PortName(portNumber);
            m_recordProblem =
                KeepResetRecord({"window", name, portNumber, ports.Address(portNumber),
                                 ports.Description(portNumber)},
                                outcome, heard);
        };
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
    std::optional<std::string> m_recordProblem;
};

} // namespace

void CPelmoraDlg::OnBnClickedReset() {
    // The port number is taken once, here. The procedure owns m_comPort on its thread until it
    // has ended.
    const int portNumber = SelectedPortNumber(m_portCombo);
    if (const std::string claims =
            m_portSource.claimedTwice ? m_portSource.claimedTwice(portNumber) : std::string();
        !claims.empty()) {
        // Which of the two the user means is not guessed: nothing is opened.
        AfxMessageBox(claims + ".\n\nNothing was reset. Give that line of the ports file a number "
                               "that no device has, or remove it, and choose the port again.",
                      MB_OK);
        return;
    }
    // Until the reset has ended, the list shows the port in use (the last box included).
    m_resetPort = portNumber;
    m_portArrivedDuringReset = 0;
    DialogResetUser user(*this);
    RunJob([this, portNumber, &user] {
        ResetHeard heard;
        // A reset that the instrument never answered after its identity may not have reached
        // it: one more box says so, after the procedure's own.
        if (RunResetProcedure(m_comPort, portNumber, user, &heard, user.RecordKeeper(portNumber)) ==
                ResetOutcome::Success &&
            NoAnswerAfterIdentity(heard.afterIdentity)) {
            user.ShowMessage(kNoAnswerAfterIdentity);
        }
    });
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
