#pragma once

#include "instrument/InstrumentConnection.h"
#include "instrument/ResetProcedure.h"

#include <string>

namespace pelmora::cli {

// How a command ended, as the "outcome" member of its JSON object says it. Every name lives
// in the one table of Outcome.cpp.
enum class Outcome {
    Listed,            // list
    Identified,        // identify found the instrument
    Reset,             // reset done
    Read,              // mem read done
    Written,           // mem write done
    UsageError,        // wrong usage: nothing was opened
    NoPort,            // no port chosen
    OpenFailed,        // the port could not be opened
    ReopenFailed,      // the port could not be opened again at 9600 baud
    NotFound,          // no accepted instrument answered at either rate
    ConnectionLost,    // the port went away after the instrument was found
    NoValidAnswer,     // a memory read got no reply that holds the bytes asked for
    AnswerInterrupted, // a question of the reset went unanswered
    Interrupted,       // a signal (Ctrl-C) stopped the reset after the instrument was found
    SystemConsole,     // the port is the system console: refused, or not asked by a scan
    Found,             // a scan found at least one accepted instrument
    SeveralFound,      // "auto" found more than one instrument, and used none
};

// The outcome's name in JSON, such as "not-found".
std::string OutcomeName(Outcome outcome);

// The outcome of a connection phase; Identified when it found the instrument.
Outcome OutcomeOf(ConnectStatus status);
Outcome OutcomeOf(ResetOutcome outcome);

} // namespace pelmora::cli
