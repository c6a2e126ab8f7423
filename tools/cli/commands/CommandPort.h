#pragma once

#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/OutputOptions.h"
#include "tools/cli/commands/RunPorts.h"
#include "tools/cli/reports/TraceWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::cli {

// Reads a port command's own arguments (--allow-console already taken out) against this
// machine's ports into the command's request; what is wrong with them, if anything.
using ParsePortCommand =
    std::function<std::optional<std::string>(const std::vector<std::string> &args, PortMap &ports)>;

// The steps before identify, reset or mem talk to the port. `help` is printed when asked for.
// The command line is read by `parse` against the run's ports, which fills in `output` and
// `portNumber`; a problem is wrong usage, before any port is opened. The trace is attached to
// `port` (a target it cannot take is wrong usage too), then the port number is settled: for "auto"
// (kAutoPort) a scan of every port takes the one accepted instrument found, whose port the command
// then opens anew. The system console is refused unless --allow-console is given. When the command
// must not go on, says why on standard error (and as one JSON object when output.json) and returns
// the exit status: 0 after the help, 2 wrong usage, 1 no instrument found or the console refused,
// 2 more than one instrument found.
std::optional<int> StartPortCommand(const std::vector<std::string> &args, const char *help,
                                    const ParsePortCommand &parse, const OutputOptions &output,
                                    int &portNumber, TraceWriter &trace, CComPort &port,
                                    RunPorts &runPorts);

} // namespace pelmora::cli
