#pragma once

#include "serial/ComPort.h"
#include "serial/PortMap.h"
#include "tools/cli/OutputOptions.h"
#include "tools/cli/TraceWriter.h"

#include <optional>

namespace pelmora::cli {

// The last steps before identify, reset or mem talk to the port, once their command line is
// read: the trace is attached to `port` (a target it cannot take is wrong usage, before any
// port is opened), then the port number is settled. For "auto" (kAutoPort) that scans every
// port and takes the one accepted instrument found; the port is then opened anew by the
// command. The system console is refused unless `allowConsole`. When the command must not go
// on, says why on standard error (and as one JSON object when output.json) and returns the
// exit status: 2 a trace target it cannot take, 1 no instrument found or the console refused,
// 2 more than one instrument found.
std::optional<int> PrepareCommandPort(TraceWriter &trace, CComPort &port,
                                      const OutputOptions &output, const PortMap &ports,
                                      int &portNumber, bool allowConsole);

} // namespace pelmora::cli
