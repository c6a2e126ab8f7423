#pragma once

#include "tools/cli/arguments/Arguments.h"
#include "tools/cli/commands/RunPorts.h"
#include "tools/cli/reports/ExitStatus.h"

#include <string>

namespace pelmora::cli {

// Each command takes the arguments after its own name and returns the exit status. Those that
// take ports see them through the run's ports.
int RunListCommand(const Arguments &args);
int RunIdentifyCommand(const Arguments &args, RunPorts &ports);
int RunResetCommand(const Arguments &args, RunPorts &ports);
int RunMemCommand(const Arguments &args, RunPorts &ports);
int RunScanCommand(const Arguments &args, RunPorts &ports);
int RunHistoryCommand(const Arguments &args);

// True when the arguments ask for a command's help (--help or -h anywhere among them).
bool AsksForHelp(const Arguments &args);

// Prints "pelmora-cli: <problem>" and a pointer to the help to standard error; returns
// kExitUsage.
int UsageError(const std::string &problem);

} // namespace pelmora::cli
