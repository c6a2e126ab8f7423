#pragma once

#include "instrument/InstrumentConnection.h"
#include "instrument/ResetUser.h"
#include "serial/ComPort.h"

namespace pelmora {

// How a reset ended; each way out but AnswerInterrupted has shown its own message.
enum class ResetOutcome {
    Success,
    NoPortSelected,
    OpenFailed,
    ReopenFailed,
    InstrumentNotFound,
    ConnectionLost,
    // A question went unanswered (ResetUser::AnswerInterrupted): the port is closed and
    // nothing after the lines already sent went out; the user object tells the person.
    AnswerInterrupted,
};

// Finds the instrument on the port (0: none chosen), sends the general reset, asks whether to
// erase saved configurations and whether to reset the user calibration, sends what the user
// agreed to, and reports. Every way out leaves the port closed and the busy indication ended.
// `connection`, when given, receives what the connection phase heard at each rate; it changes
// nothing that is sent or shown.
ResetOutcome RunResetProcedure(CComPort &port, int portNumber, ResetUser &user,
                               ConnectResult *connection = nullptr);

} // namespace pelmora
