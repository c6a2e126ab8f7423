#pragma once

#include "tools/sim/Instrument.h"

#include <string>

namespace pelmora::sim {

// What the simulated instrument does when the terminal runs at another rate than its own.
enum class WrongRate { Garbled, Silent };

struct SimOptions {
    std::string dir;
    int port = 1;
    int baud = 38400;
    InstrumentProfile profile;
    int replyDelayMs = 0;
    int hangupAfterLines = 0; // 0: never
    int recordIdleMs = 0;     // 0: a record stays open until the next byte
    WrongRate wrongRate = WrongRate::Garbled;
    std::string logPath;
};

// The outcome of reading the command line.
struct ParsedOptions {
    enum class Action { Run, Help, Version, BadUsage };
    Action action = Action::Run;
    SimOptions options;
    std::string error; // for BadUsage
};

ParsedOptions ParseSimOptions(int argc, const char *const argv[]);

const char *SimUsage();

} // namespace pelmora::sim
