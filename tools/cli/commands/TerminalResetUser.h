#pragma once

#include "instrument/ResetUser.h"
#include "serial/ComPort.h"
#include "tools/cli/platform/Terminal.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// Talks to the user on the terminal. Answers given on the command line are used as they
// are; a missing one is asked on standard input.
class TerminalResetUser final : public ResetUser {
public:
    // successToStdout false leaves standard output to a report of the caller's own: the good
    // ending is then only kept, as every message is, for LastMessage, and the instrument
    // found is not announced. `port` is the port the reset runs on, when there is one: its
    // address tells how its rate is said (a raw TCP port's is the server's).
    TerminalResetUser(std::optional<bool> eraseSaved, std::optional<bool> resetCalibration,
                      bool successToStdout = true, const CComPort *port = nullptr);

    void ShowMessage(const std::string &text) override;
    bool AskYesNo(const std::string &question) override;
    bool AnswerInterrupted() const override { return m_interruption.has_value(); }
    // Says on standard output which instrument is about to be reset (not when that is left to
    // the caller's report), and from then on lets a signal stop the run rather than end it.
    void InstrumentFound(const std::string &identity, int baudRate) override;
    bool StopRequested() const override;
    void BeginBusy() override {}
    void EndBusy() override {}

    // The last message shown, empty before the first.
    const std::string &LastMessage() const { return m_lastMessage; }
    // How the unanswered question's read ended, when one went unanswered.
    std::optional<InputLine> Interruption() const { return m_interruption; }
    // The answers taken so far, in the order the questions came.
    const std::optional<bool> &EraseSavedAnswer() const { return m_answers[0]; }

private:
    // The answers, preset or given, in the order the questions come.
    std::optional<bool> m_answers[2];
    const CComPort *m_port;
    int m_questionsAsked = 0;
    bool m_successToStdout;
    std::string m_lastMessage;
    std::optional<InputLine> m_interruption;
};

} // namespace pelmora::cli
