#include "serial/OpenError.h"

#include <cerrno>
#include <cstring>

namespace pelmora {

OpenError OpenErrorFromErrno(int err, const std::string &what) {
    OpenErrorKind kind = OpenErrorKind::Other;
    switch (err) {
    case EBUSY:
    case EWOULDBLOCK:
        kind = OpenErrorKind::Busy;
        break;
    case EACCES:
    case EPERM:
        kind = OpenErrorKind::PermissionDenied;
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        kind = OpenErrorKind::NotFound;
        break;
    default:
        break;
    }
    return {kind, err, what + ": " + std::strerror(err)};
}

std::string DescribeOpenError(const OpenError &error, const std::string &devicePath) {
    switch (error.kind) {
    case OpenErrorKind::Busy:
        return devicePath + " is in use by another program. Close that program and try again.";
    case OpenErrorKind::PermissionDenied:
        return "Permission to use " + devicePath +
               " was denied. Join the group that owns the device (often 'dialout'), log in "
               "again, and try again.";
    case OpenErrorKind::NotFound:
        return devicePath.empty() ? "No device stands for this port number."
                                  : devicePath + " does not exist. Check that the instrument "
                                                 "is connected.";
    case OpenErrorKind::NotASerialPort:
        return devicePath + " is not a serial port (" + error.detail +
               "). Choose the port the instrument is connected to.";
    case OpenErrorKind::Other:
        return devicePath + " could not be opened (" + error.detail + ").";
    case OpenErrorKind::None:
        break;
    }
    return {};
}

} // namespace pelmora
