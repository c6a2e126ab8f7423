#pragma once

#include "serial/ports/PortNames.h"
#include "tools/cli/arguments/PortArgument.h"
#include "tools/cli/platform/Terminal.h"

#include <string>

namespace pelmora::cli {

// Why a command does not talk to port n, the system console, for standard error.
std::string ConsoleRefusal(const PortNames &names, int n);

} // namespace pelmora::cli
