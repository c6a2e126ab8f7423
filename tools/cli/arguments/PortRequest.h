#pragma once

#include "tools/cli/arguments/OutputOptions.h"

namespace pelmora::cli {

// What the requests of identify, reset and mem share: the port they talk to (kAutoPort for
// "auto") and how they report.
struct PortRequest {
    int port = 0;
    OutputOptions output;
};

} // namespace pelmora::cli
