#pragma once

#include "serial/PortNames.h"

#include <optional>

namespace pelmora::cli {

// Settles the port that identify, reset or mem talks to. For "auto" (kAutoPort) it scans
// every port and takes the one accepted instrument found; the port is then opened anew by
// the command. The system console is refused unless `allowConsole`. When the command must not
// go on, says why on standard error (and as one JSON object when `json`) and returns the exit
// status: 1 no instrument found or the console refused, 2 more than one instrument found.
std::optional<int> SettleCommandPort(const PortNames &names, int &port, bool allowConsole,
                                     bool json);

} // namespace pelmora::cli
