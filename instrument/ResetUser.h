#pragma once

#include <string>

namespace pelmora {

// How the reset procedure speaks to the person at the bench: message boxes and the busy
// cursor in the GUI, the terminal in the command-line tool, a script in the tests.
class ResetUser {
public:
    virtual ~ResetUser() = default;
    // Shows a message with an OK button and returns when it is dismissed.
    virtual void ShowMessage(const std::string &text) = 0;
    // Asks a Yes/No question; true only for Yes.
    virtual bool AskYesNo(const std::string &question) = 0;
    // True when the last question got no answer at all: the person's input ended or broke
    // (a terminal's end of input or read error). The procedure then stops without taking it
    // for No. A message box always answers, so the window never says so.
    virtual bool AnswerInterrupted() const { return false; }
    // The instrument has identified itself at this rate, and the reset lines come next. The
    // window has nothing to add here; the command line shows what it is about to reset.
    virtual void InstrumentFound(const std::string & /*identity*/, int /*baudRate*/) {}
    // True when the person has asked the run to stop (a terminal's interrupt or hang-up, a
    // termination request). The procedure asks before each line of the reset and then sends
    // nothing more. A window is never asked to stop half-way, so it never says so.
    virtual bool StopRequested() const { return false; }
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

} // namespace pelmora
