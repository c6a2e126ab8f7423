#include "tools/cli/TerminalResetUser.h"

#include "instrument/ResetMessages.h"

#include <iostream>
#include <string>

namespace pelmora::cli {

TerminalResetUser::TerminalResetUser(std::optional<bool> eraseSaved,
                                     std::optional<bool> resetCalibration, bool successToStdout)
    : m_answers{eraseSaved, resetCalibration}, m_successToStdout(successToStdout) {}

void TerminalResetUser::ShowMessage(const std::string &text) {
    m_lastMessage = text;
    // The one good ending goes to standard output, every failure to standard error.
    if (text != reset_messages::kSuccess) {
        std::cerr << text << std::endl;
    } else if (m_successToStdout) {
        std::cout << text << std::endl;
    }
}

bool TerminalResetUser::AskYesNo(const std::string &question) {
    const int index = m_questionsAsked++;
    if (index < 2 && m_answers[index]) {
        return *m_answers[index];
    }
    return AskOnTerminal(question);
}

bool AskOnTerminal(const std::string &question) {
    for (;;) {
        std::cerr << question << " (y/n) " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) {
            std::cerr << std::endl;
            return false;
        }
        if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes") {
            return true;
        }
        if (answer == "n" || answer == "N" || answer == "no" || answer == "No") {
            return false;
        }
    }
}

} // namespace pelmora::cli
