#pragma once

#include <string>

namespace pelmora {

// Why a port could not be opened, kept so that a front end can explain it to the user.
enum class OpenErrorKind { None, Busy, PermissionDenied, NotFound, NotASerialPort, Other };

struct OpenError {
    OpenErrorKind kind = OpenErrorKind::None;
    int code = 0;       // the OS error number
    std::string detail; // the OS text for that number, or what failed; for NotASerialPort,
                        // what the device is instead
};

// Maps an errno value from open(), flock() or a terminal ioctl to its category.
OpenError OpenErrorFromErrno(int err, const std::string &what);

// One sentence for a person: what went wrong and what to do about it.
std::string DescribeOpenError(const OpenError &error, const std::string &devicePath);

} // namespace pelmora
