#pragma once

#include "instrument/ResetUser.h"

#include <optional>

namespace pelmora::cli {

// Talks to the user on the terminal. Answers given on the command line are used as they
// are; a missing one is asked on standard input.
class TerminalResetUser final : public ResetUser {
public:
    TerminalResetUser(std::optional<bool> eraseSaved, std::optional<bool> resetCalibration);

    void ShowMessage(const std::string &text) override;
    bool AskYesNo(const std::string &question) override;
    void BeginBusy() override {}
    void EndBusy() override {}

private:
    // The preset answers, in the order the questions come.
    std::optional<bool> m_answers[2];
    int m_questionsAsked = 0;
};

// Asks on the terminal until the user answers y or n; end of input counts as No.
bool AskOnTerminal(const std::string &question);

} // namespace pelmora::cli
