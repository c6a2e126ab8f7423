#pragma once

#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/arguments/PortRequest.h"
#include "tools/cli/commands/RunPorts.h"
#include "tools/cli/reports/TraceWriter.h"

#include <functional>
#include <optional>
#include <string>

namespace pelmora::cli {

// Reads a port command's own arguments (--allow-console already taken out) against this
// machine's ports into the command's request; what is wrong with them, if anything.
using ParsePortCommand =
    std::function<std::optional<std::string>(const Arguments &args, PortMap &ports)>;

// What identify, reset and mem begin with.
struct PortCommandStart {
    const Arguments &args;   // the command's arguments, after its name
    const std::string &help; // printed when they ask for it
    ParsePortCommand parse;  // reads them into `request`
    PortRequest &request;    // its port, settled for "auto", and its output options
    RunPorts &ports;         // what the arguments are read against
};

// The steps before identify, reset or mem talk to the port. The help is printed when asked for.
// The arguments are read by `parse`; a problem is wrong usage, before any port is opened. The
// trace is attached to `port` (a target it cannot take is wrong usage too), then the request's
// port number is settled: for "auto" (kAutoPort) a scan of every port takes the one accepted
// instrument found, whose port the command then opens anew. The system console is refused
// unless --allow-console is given. When the command must not go on, says why on standard error
// (and as one JSON object with --json) and returns the exit status: 0 after the help, 2 wrong
// usage, 1 no instrument found or the console refused, 2 more than one instrument found.
std::optional<int> StartPortCommand(const PortCommandStart &start, TraceWriter &trace,
                                    CComPort &port);

} // namespace pelmora::cli
