#pragma once

#include "instrument/ErrorAnswer.h"
#include "instrument/InstrumentConnection.h"
#include "instrument/ResetUser.h"
#include "serial/ComPort.h"

#include <functional>
#include <optional>
#include <vector>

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
    // The user object asked the run to stop (ResetUser::StopRequested): the port is closed
    // and nothing after the lines already sent went out; the user object tells the person.
    Stopped,
};

// What a reset heard, beyond what it showed: the connection phase at each rate, and every
// line sent after the identity with the answer read after it.
struct ResetHeard {
    ConnectResult connection;
    std::vector<ErrorQuery> afterIdentity;
    // The two answers as the procedure took them, in the order asked; none when not asked.
    std::optional<bool> eraseSaved;
    std::optional<bool> resetCalibration;
};

// Told how a reset that tried to open its port ended, once, before the person is told: what
// keeps a record of the reset.
using ResetEnded = std::function<void(ResetOutcome, const ResetHeard &)>;

// Finds the instrument on the port (0: none chosen), sends the general reset, asks whether to
// erase saved configurations and whether to reset the user calibration, sends what the user
// agreed to, and reports. Every way out leaves the port closed and the busy indication ended.
// `heard`, when given, receives what the instrument said; it changes nothing that is sent or
// shown. `ended`, when given, is called once the outcome is known and before it is shown.
ResetOutcome RunResetProcedure(CComPort &port, int portNumber, ResetUser &user,
                               ResetHeard *heard = nullptr, const ResetEnded &ended = {});

} // namespace pelmora
