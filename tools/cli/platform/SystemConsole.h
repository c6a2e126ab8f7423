#pragma once

#include "serial/ports/PortNames.h"
#include "tools/cli/platform/Terminal.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora::cli {

// The option with which a user says that they do mean to talk to the system console.
inline constexpr const char *kAllowConsoleOption = "--allow-console";

// Takes kAllowConsoleOption out of the arguments; true when it was there.
bool TakeAllowConsoleOption(std::vector<std::string> &args);

// Why a command does not talk to port n, the system console, for standard error.
std::string ConsoleRefusal(const PortNames &names, int n);

} // namespace pelmora::cli
