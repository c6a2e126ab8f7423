#include "tools/cli/TerminalResetUser.h"

#include "instrument/ResetMessages.h"
#include "serial/TraceText.h"
#include "tools/cli/ProgramOutput.h"
#include "tools/cli/SignalExit.h"
#include "tools/cli/YesNoAnswer.h"

#include <iostream>
#include <string>

namespace pelmora::cli {

namespace {

// Asks on the terminal until the user answers y or n. Any other ending of the read is
// returned as it is: it is no answer.
InputLine AskOnTerminal(const std::string &question, bool &yes) {
    for (;;) {
        std::cerr << question << " (y/n) " << std::flush;
        std::string answer;
        const InputLine read = ReadInputLine(answer);
        if (read != InputLine::Line) {
            std::cerr << std::endl;
            return read;
        }
        if (const std::optional<bool> given = ReadYesNoAnswer(answer)) {
            yes = *given;
            return read;
        }
    }
}

} // namespace

TerminalResetUser::TerminalResetUser(std::optional<bool> eraseSaved,
                                     std::optional<bool> resetCalibration, bool successToStdout)
    : m_answers{eraseSaved, resetCalibration}, m_successToStdout(successToStdout) {}

void TerminalResetUser::ShowMessage(const std::string &text) {
    m_lastMessage = text;
    // The one good ending goes to standard output, every failure to standard error.
    if (text != reset_messages::kSuccess) {
        std::cerr << text << std::endl;
    } else if (m_successToStdout) {
        std::cout << text << '\n'; // flushed, and checked, at the end
    }
}

void TerminalResetUser::InstrumentFound(const std::string &identity, int baudRate) {
    // Said before anything that resets is sent, so that the person sees what it is sent to.
    if (m_successToStdout) {
        std::cout << "Found the instrument at " << baudRate << " baud: " << EscapeForTrace(identity)
                  << '\n';
        FlushStandardOutput();
    }
    // From the first reset line on, an interruption stops the run at its next step, which
    // then says what the instrument got.
    NoteSignalsFromHere();
}

bool TerminalResetUser::StopRequested() const {
    return NotedInterruption().has_value();
}

bool TerminalResetUser::AskYesNo(const std::string &question) {
    const int index = m_questionsAsked++;
    if (index >= 2) {
        return false; // the procedure asks two questions
    }
    if (m_answers[index]) {
        return *m_answers[index];
    }
    bool yes = false;
    const InputLine read = AskOnTerminal(question, yes);
    if (read != InputLine::Line) {
        m_interruption = read;
        return false;
    }
    m_answers[index] = yes;
    return yes;
}

} // namespace pelmora::cli
