#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/arguments/PortRequest.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// One "pelmora-cli reset" as given on the command line. An answer not given is asked on the
// terminal.
struct ResetRequest : PortRequest {
    std::optional<bool> eraseSaved;
    std::optional<bool> resetCalibration;
    // Fail (exit 1) when the instrument reported an error or did not answer after its identity.
    bool strict = false;
    // Keep no record of this reset; or fail (exit 4) when its record cannot be written.
    bool noRecord = false;
    bool recordRequired = false;
};

// Reads the arguments after "reset"; `ports` says which device paths and URLs stand for ports, and
// `canAsk` whether a missing answer can be asked on a terminal (never with --json). On wrong usage
// returns what is wrong, and the request is not to be run. Does no I/O beyond looking up a device
// path given as the port.
std::optional<std::string> ParseResetRequest(const Arguments &args, PortMap &ports, bool canAsk,
                                             ResetRequest &request);

} // namespace pelmora::cli
