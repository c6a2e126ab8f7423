#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Which terminal devices count as serial ports. Only serial terminals do: never the terminal
// this program runs in, the console, the pseudo-terminal multiplexer, a virtual console, or a
// device that is not a terminal. Nothing here opens a device.
namespace pelmora {

inline constexpr const char *kSysDevChar = "/sys/dev/char";

// Why the character device numbered `rdev` is no serial port, or nothing when it is one.
// `sysDevChar` is where sysfs lists character devices by number.
std::optional<std::string> WhyNotASerialTerminal(dev_t rdev, const std::string &sysDevChar);

// The same for the device that `path` names (links followed); a path that names no
// character device is no serial port either.
std::optional<std::string> WhyNotASerialPort(const std::string &path,
                                             const std::string &sysDevChar);

// True when `path` names one of the machine's active system consoles, as listed in
// `sysClassTty`/console/active.
bool IsSystemConsole(const std::string &path, const std::string &sysClassTty);

} // namespace pelmora
