#pragma once

#include <string>
#include <utility>

namespace pelmora {

// Why a port could not be opened, kept so that a front end can explain it to the user. Each
// system's errors map to these categories in its own file (SystemErrorsPosix,
// SystemErrorsWin32); this one holds the sentences.
enum class OpenErrorKind {
    None,
    Busy,
    PermissionDenied,
    NotFound,
    NoDevice, // the node is there, but no device answers behind it
    NotASerialPort,
    Other
};

struct OpenError {
    OpenError() = default;
    OpenError(OpenErrorKind errorKind, int errorCode, std::string errorDetail)
        : kind(errorKind), code(errorCode), detail(std::move(errorDetail)) {}

    OpenErrorKind kind = OpenErrorKind::None;
    int code = 0;       // the OS error number
    std::string detail; // the OS text for that number, or what failed; for NotASerialPort,
                        // what the device is instead; for a lock file, which one
    int holderPid = 0;  // the process that holds the port, when known
    std::string device; // the device node that refused access, when known
    std::string group;  // the group that owns that node, when known
};

// One sentence for a person: what went wrong and what to do about it. Paths are shown
// escaped, since a device folder may name them anything.
std::string DescribeOpenError(const OpenError &error, const std::string &devicePath);

} // namespace pelmora
