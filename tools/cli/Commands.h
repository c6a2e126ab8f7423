#pragma once

#include <string>
#include <vector>

namespace pelmora::cli {

// Exit statuses of pelmora-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// A question of the reset got no answer (end of input, a read error): nothing more was sent.
inline constexpr int kExitAnswerInterrupted = 3;
// Output could not be written: standard output, standard error or the trace file.
inline constexpr int kExitOutputFailed = 4;
// Ended by Ctrl-C: 128 + SIGINT on Linux, and the same on Windows for Ctrl-C, Ctrl-Break and
// the console's closing.
inline constexpr int kExitCtrlC = 130;

using Arguments = std::vector<std::string>;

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
