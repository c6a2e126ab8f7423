#include "serial/OpenError.h"

#include "serial/OutsideText.h"

namespace pelmora {

std::string DescribeOpenError(const OpenError &error, const std::string &devicePath) {
    const std::string path = EscapeOutsideTextForPeople(devicePath);
    switch (error.kind) {
    case OpenErrorKind::Busy:
        return path + " is in use by another program" +
               (error.holderPid > 0 ? " (process " + std::to_string(error.holderPid) + ", by " +
                                          EscapeOutsideTextForPeople(error.detail) + ")"
                                    : std::string()) +
               ". Close that program and try again.";
    case OpenErrorKind::PermissionDenied: {
        const std::string device =
            error.device.empty() || error.device == devicePath
                ? path
                : path + " (" + EscapeOutsideTextForPeople(error.device) + ")";
        const std::string group = error.group.empty()
                                      ? "the group that owns the device"
                                      : "the group '" + EscapeOutsideTextForPeople(error.group) +
                                            "' that owns the device";
        return "Permission to use " + device + " was denied. Join " + group +
               ", log in again, and try again.";
    }
    case OpenErrorKind::NotFound:
        return devicePath.empty()
                   ? "No device stands for this port number."
                   : path + " does not exist. Check that the instrument is connected.";
    case OpenErrorKind::NoDevice:
        return path + " has no device behind it. Check that the serial adapter is plugged in, "
                      "or choose another port.";
    case OpenErrorKind::NotASerialPort:
        return path + " is not a serial port (" + error.detail +
               "). Choose the port the instrument is connected to.";
    case OpenErrorKind::Other:
        return path + " could not be opened (" + error.detail + ").";
    case OpenErrorKind::None:
        break;
    }
    return {};
}

} // namespace pelmora
