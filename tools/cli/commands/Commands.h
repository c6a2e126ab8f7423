#pragma once

#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/reports/ExitStatus.h"

#include <string>

namespace pelmora::cli {

// Each command takes the arguments after its own name and returns the exit status.
int RunListCommand(const Arguments &args);
int RunIdentifyCommand(const Arguments &args);
int RunResetCommand(const Arguments &args);
int RunMemCommand(const Arguments &args);
int RunScanCommand(const Arguments &args);
int RunHistoryCommand(const Arguments &args);

// True when the arguments ask for a command's help (--help or -h anywhere among them).
bool AsksForHelp(const Arguments &args);

// Prints "pelmora-cli: <problem>" and a pointer to the help to standard error; returns
// kExitUsage.
int UsageError(const std::string &problem);

} // namespace pelmora::cli
