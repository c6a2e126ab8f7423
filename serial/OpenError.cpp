/*
 * Turns an OpenError into text in two ways: a short name for each kind, for scripts, and one
 * sentence for a person. The sentence names the port, says what failed and says what to try. Both
 * are chosen by the kind alone. The other fields only add detail to the sentence, and paths,
 * device names and group names are escaped before they are shown.
 */
#include "serial/OpenError.h"

#include "text/OutsideText.h"

#include <iterator>
#include <utility>

namespace pelmora {

namespace {

// The size check below counts on LinkLost staying the last enumerator. The lookup itself does not
// depend on the order of the table.
constexpr std::pair<OpenErrorKind, const char *> kOpenErrorKindNames[] = {
    {OpenErrorKind::None, "none"},
    {OpenErrorKind::Busy, "busy"},
    {OpenErrorKind::PermissionDenied, "permission-denied"},
    {OpenErrorKind::NotFound, "not-found"},
    {OpenErrorKind::NoDevice, "no-device"},
    {OpenErrorKind::NotASerialPort, "not-a-serial-port"},
    {OpenErrorKind::Other, "other"},
    {OpenErrorKind::BadPortName, "bad-port-name"},
    {OpenErrorKind::NameNotResolved, "name-not-resolved"},
    {OpenErrorKind::ConnectionRefused, "connection-refused"},
    {OpenErrorKind::NoAnswer, "no-answer"},
    {OpenErrorKind::NotRfc2217, "not-rfc2217"},
    {OpenErrorKind::InUseAtServer, "in-use-at-server"},
    {OpenErrorKind::SettingsRefused, "settings-refused"},
    {OpenErrorKind::LinkLost, "link-lost"},
};
// A kind added to the enum needs its name here.
static_assert(std::size(kOpenErrorKindNames) == static_cast<size_t>(OpenErrorKind::LinkLost) + 1);

} // namespace

// Linear search over the table. A value that is missing from it, such as an integer cast to the
// enum, gives an empty name.
std::string OpenErrorKindName(OpenErrorKind kind) {
    for (const auto &[value, name] : kOpenErrorKindNames) {
        if (value == kind) {
            return name;
        }
    }
    return {};
}

std::string DescribeOpenError(const OpenError &error, const std::string &devicePath) {
    const std::string path = EscapeOutsideTextForPeople(devicePath);
    switch (error.kind) {
    case OpenErrorKind::Busy: {
        std::string holder;
        // The holder is added only when a pid is known, and the lock file only when there is one.
        // For example, pid 4711 with no lock file gives " (process 4711)".
        if (error.holderPid > 0) {
            holder = " (process " + std::to_string(error.holderPid) +
                     (error.lockFile.empty()
                          ? std::string()
                          : ", by its lock file " + EscapeOutsideTextForPeople(error.lockFile)) +
                     ")";
        }
        return path + " is in use by another program" + holder +
               ". Close that program and try again.";
    }
    case OpenErrorKind::PermissionDenied: {
        // The node that refused access is named after the path only when it is known and differs
        // from the path given.
        const std::string device =
            error.device.empty() || error.device == devicePath
                ? path
                : path + " (" + EscapeOutsideTextForPeople(error.device) + ")";
        const std::string group = error.group.empty()
                                      ? "the group that owns the device"
                                      : "the group '" + EscapeOutsideTextForPeople(error.group) +
                                            "' that owns the device";
        // With onlyOwner, joining the group would not help, so the sentence points to the device's
        // permissions instead.
        if (error.onlyOwner) {
            return "Permission to use " + device +
                   " was denied: only its owner may open it, as no group of users is let in. A "
                   "udev rule (for example GROUP=\"dialout\", MODE=\"0660\") or the "
                   "distribution's serial group gives access; then log in again.";
        }
        return "Permission to use " + device + " was denied. Join " + group +
               ", log in again, and try again.";
    }
    case OpenErrorKind::NotFound:
        // OpenPort records NotFound with an empty path when no device stands for the number, so
        // that case names no path.
        return devicePath.empty()
                   ? "No device stands for this port number."
                   : path + " does not exist. Check that the instrument is connected.";
    case OpenErrorKind::NoDevice:
        return path + " has no device behind it. Check that the serial adapter is plugged in, "
                      "or choose another port.";
    case OpenErrorKind::NotASerialPort:
        return path + " is not a serial port (" + error.whatItIs +
               "). Choose the port the instrument is connected to.";
    case OpenErrorKind::Other:
        return path + " could not be opened (" + error.detail + ").";
    case OpenErrorKind::BadPortName:
        return error.detail + "."; // the reason names the port
    case OpenErrorKind::NameNotResolved:
        return "The host name of " + path + " could not be resolved (" + error.detail +
               "). Check the name and the network.";
    case OpenErrorKind::ConnectionRefused:
        return path + " refused the connection. Check that the device server is running and "
                      "serves that TCP port.";
    case OpenErrorKind::NoAnswer:
        return path + " did not answer in time (" + error.detail +
               "). Check the address and that the device server is running.";
    case OpenErrorKind::NotRfc2217:
        return path + " is not an RFC 2217 port (" + error.detail +
               "). Use socket:// for a raw TCP port, or serve the port with RFC 2217.";
    case OpenErrorKind::InUseAtServer:
        return path + " is in use by another client of the device server (" + error.detail +
               "). Close that client and try again.";
    case OpenErrorKind::SettingsRefused:
        return "The device server of " + path + " refused the line settings (" + error.detail +
               ").";
    case OpenErrorKind::LinkLost:
        return "The device server of " + path + " closed the connection (" + error.detail + ").";
    // None has no sentence. The empty result means there is nothing to explain.
    case OpenErrorKind::None:
        break;
    }
    return {};
}

} // namespace pelmora
