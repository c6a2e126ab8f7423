#pragma once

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

} // namespace pelmora::cli
