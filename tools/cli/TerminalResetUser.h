#pragma once

#include "instrument/ResetUser.h"

#include <optional>

namespace pelmora::cli {

// Talks to the user on the terminal. Answers given on the command line are used as they
// are; a missing one is asked on standard input.
class TerminalResetUser final : public ResetUser {
public:
    // successToStdout false leaves standard output to a report of the caller's own: the good
    // ending is then only kept, as every message is, for LastMessage.
    TerminalResetUser(std::optional<bool> eraseSaved, std::optional<bool> resetCalibration,
                      bool successToStdout = true);

    void ShowMessage(const std::string &text) override;
    bool AskYesNo(const std::string &question) override;
    void BeginBusy() override {}
    void EndBusy() override {}

    // The last message shown, empty before the first.
    const std::string &LastMessage() const { return m_lastMessage; }

private:
    // The preset answers, in the order the questions come.
    std::optional<bool> m_answers[2];
    int m_questionsAsked = 0;
    bool m_successToStdout;
    std::string m_lastMessage;
};

// Asks on the terminal until the user answers y or n; end of input counts as No.
bool AskOnTerminal(const std::string &question);

} // namespace pelmora::cli
