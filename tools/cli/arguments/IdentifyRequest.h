#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/arguments/PortRequest.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// One "pelmora-cli identify" as given on the command line.
struct IdentifyRequest : PortRequest {};

// Reads the arguments after "identify" (--allow-console already taken out); `ports` says which
// device paths and URLs stand for ports. On wrong usage returns what is wrong. Does no I/O.
std::optional<std::string> ParseIdentifyRequest(const Arguments &args, PortMap &ports,
                                                IdentifyRequest &request);

} // namespace pelmora::cli
