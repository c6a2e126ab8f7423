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
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

} // namespace pelmora
