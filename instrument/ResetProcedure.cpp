#include "instrument/ResetProcedure.h"

#include "instrument/Conversation.h"
#include "instrument/InstrumentConnection.h"
#include "instrument/ResetMessages.h"

#include <array>

namespace pelmora {

namespace {

namespace msg = reset_messages;

constexpr std::array<const char *, 8> kUserCalibrationResetLines = {
    "LAS:CHAN 1;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 2;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 3;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 4;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 1;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 2;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 3;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
};

// Ends the busy indication, then shows the message of this way out.
ResetOutcome Finish(ResetUser &user, ResetOutcome outcome, const char *message) {
    user.EndBusy();
    user.ShowMessage(message);
    return outcome;
}

// The reset lines after the instrument has been found. Their replies are not examined, but a
// port that has closed itself (the device went away) ends the run: going on would report a
// reset that never reached the instrument. So does a question left unanswered: no answer is
// guessed. Returns Success, ConnectionLost or AnswerInterrupted.
ResetOutcome RunResetPhase(CComPort &port, ResetUser &user) {
    const auto send = [&port](const char *line) {
        if (!port.IsOpen()) {
            return false;
        }
        Query(port, line);
        return port.IsOpen();
    };
    if (!send("ERR?\r\n") || !send("*RST;*RST 1;ERR?;LOCAL\r\n")) {
        return ResetOutcome::ConnectionLost;
    }
    // Only the port's own I/O can close it, so after each line sent it is known to be open.
    const bool eraseSaved = user.AskYesNo(msg::kEraseSavedQuestion);
    if (user.AnswerInterrupted()) {
        return ResetOutcome::AnswerInterrupted;
    }
    if (eraseSaved && !send("*RST 1;ERR?;LOCAL\r\n")) {
        return ResetOutcome::ConnectionLost;
    }
    const bool resetCalibration = user.AskYesNo(msg::kResetCalibrationQuestion);
    if (user.AnswerInterrupted()) {
        return ResetOutcome::AnswerInterrupted;
    }
    if (resetCalibration) {
        for (const char *line : kUserCalibrationResetLines) {
            if (!send(line)) {
                return ResetOutcome::ConnectionLost;
            }
        }
    }
    return ResetOutcome::Success;
}

} // namespace

ResetOutcome RunResetProcedure(CComPort &port, int portNumber, ResetUser &user,
                               ConnectResult *connection) {
    user.BeginBusy();
    if (portNumber == 0) {
        return Finish(user, ResetOutcome::NoPortSelected, msg::kSelectPort);
    }
    const ConnectResult connected = ConnectToInstrument(port, portNumber);
    if (connection != nullptr) {
        *connection = connected;
    }
    switch (connected.status) {
    case ConnectStatus::OpenFailed:
        return Finish(user, ResetOutcome::OpenFailed, msg::kOpenFailed);
    case ConnectStatus::ReopenFailed:
        return Finish(user, ResetOutcome::ReopenFailed, msg::kReopenFailed);
    case ConnectStatus::NotFound:
        // The port stays open while the message is shown, and is closed right after it.
        Finish(user, ResetOutcome::InstrumentNotFound, msg::kNotFound);
        port.Close();
        return ResetOutcome::InstrumentNotFound;
    case ConnectStatus::Connected:
        break;
    }
    const ResetOutcome outcome = RunResetPhase(port, user);
    port.Close();
    if (outcome == ResetOutcome::AnswerInterrupted) {
        user.EndBusy();
        return outcome;
    }
    if (outcome == ResetOutcome::ConnectionLost) {
        return Finish(user, outcome, msg::kConnectionLost);
    }
    return Finish(user, ResetOutcome::Success, msg::kSuccess);
}

} // namespace pelmora
