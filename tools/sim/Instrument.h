#pragma once

#include "tools/sim/SimMemory.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora::sim {

// How the simulated instrument behaves.
struct InstrumentProfile {
    std::string idn = "Tamrik Instruments,TLD-4020,SIM0001,1.1.0";
    bool silent = false;
    int chattyLines = 0;         // spontaneous "STATUS k" lines after TERMINAL OFF
    bool blankInDrain = false;   // a blank line and "PENDING" after TERMINAL OFF
    bool silentAfterIdn = false; // answers *IDN? and no other query, as if cut off after it
    std::string errAnswer = "0"; // the answer to ERR?
    MemoryProfile memory;
};

// The instrument's command interpreter: what it sends back for one received line. Knows
// nothing of ports, rates or time.
class Instrument {
public:
    explicit Instrument(InstrumentProfile profile);

    // The bytes sent in answer to one line (its text without the line ending).
    std::string Reply(std::string_view line);

private:
    // The answer to one command of a line; none for a command that is not a query.
    std::optional<std::string> Answer(std::string_view command);
    // What the instrument pushes out on its own once the terminal mode is switched off.
    std::string AfterTerminalOff() const;

    InstrumentProfile m_profile;
    SimMemory m_memory;
};

} // namespace pelmora::sim
