#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/arguments/OptionTable.h"
#include "tools/cli/arguments/OutputOptions.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// What the requests of identify, reset and mem share: the port they talk to (kAutoPort for
// "auto"), as it was written, and how they report.
struct PortRequest {
    int port = 0;
    std::string portNamed;
    OutputOptions output;
};

// Reads ARGS by OPTIONS and the output options, and the one port that they name into REQUEST;
// TOOMANY is the problem when they name more than one.
std::optional<std::string> ReadPortRequest(const Arguments &args, OptionTable options,
                                           std::string tooMany, PortMap &ports,
                                           PortRequest &request);

} // namespace pelmora::cli
