#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"

#include <optional>
#include <string>

namespace pelmora::cli {

// The port argument "auto": the one instrument that a scan of every port finds.
inline constexpr const char *kAutoPortArgument = "auto";
inline constexpr int kAutoPort = 0;

// The port number that a command-line port argument names: "COM<n>" or "<n>" with n from 1
// to 255, a device path that stands for a port number, the one USB adapter that "usb:SERIAL"
// or "usb:VID:PID" names, or a network port's URL (the number a ports file gives it, else one
// given for this run); kAutoPort for "auto".
std::optional<int> ParsePortArgument(const std::string &text, PortMap &ports);

// What is wrong with a port argument that ParsePortArgument refused.
std::string NotAPortProblem(const std::string &text, const PortMap &ports);

// The option with which a user says that they do mean to talk to the system console.
inline constexpr const char *kAllowConsoleOption = "--allow-console";

// Takes kAllowConsoleOption out of the arguments, wherever it stands, before the rest are read;
// true when it was there.
bool TakeAllowConsoleOption(Arguments &args);

// How a user settles a number that a local device and a ports file both claim.
inline constexpr const char *kSettleClaimedTwice =
    "name the one to use by its device path or its URL, or give that line of the ports file a "
    "number that no device has";

// Sets `port` to the number that the port argument names (as ParsePortArgument), or says what
// is wrong with it. A number that a local device and a ports file both claim is refused by
// name: which one is meant is not guessed.
std::optional<std::string> TakePortArgument(const std::string &text, PortMap &ports, int &port);

} // namespace pelmora::cli
