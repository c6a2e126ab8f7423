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
    Other,
    // Network ports
    BadPortName,       // a malformed network port: detail is the sentence that says why
    NameNotResolved,   // the server's host name is unknown
    ConnectionRefused, // nothing listens at the server's port
    NoAnswer,          // the server did not connect, or did not answer a command, in time
    NotRfc2217,        // the server does not offer COM port control (a raw TCP port)
    InUseAtServer,     // the server serves another client on that port
    SettingsRefused,   // the server did not take the rate or the line settings
    LinkLost,          // the server closed the connection during the open
};

struct OpenError {
    OpenError() = default;
    OpenError(OpenErrorKind errorKind, int errorCode, std::string errorDetail)
        : kind(errorKind), code(errorCode), detail(std::move(errorDetail)) {}

    OpenErrorKind kind = OpenErrorKind::None;
    int code = 0;           // the OS error number
    std::string detail;     // the OS text for that number, or what failed
    std::string whatItIs;   // NotASerialPort: what the device is instead
    int holderPid = 0;      // Busy: the process that holds the port, when known
    std::string lockFile;   // Busy: the lock file that names that process, when it is one
    std::string device;     // the device node that refused access, when known
    std::string group;      // the group that owns that node, when known
    bool onlyOwner = false; // that group may not open the node (no rw for it, or it is root)
};

// One sentence for a person: what went wrong and what to do about it. Paths are shown
// escaped, since a device folder may name them anything.
std::string DescribeOpenError(const OpenError &error, const std::string &devicePath);

// A name for a script to tell the reasons of a failed open apart ("busy", "not-rfc2217").
std::string OpenErrorKindName(OpenErrorKind kind);

} // namespace pelmora
