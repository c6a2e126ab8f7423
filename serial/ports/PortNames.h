#pragma once

#include "serial/ports/UsbIdentity.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// Lowest and highest port number that can be shown as "COM<n>".
inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 255;

// True for the numbers that can be shown as "COM<n>".
bool IsPortNumber(int n);
// "COM<n>", the name that port number n is shown by.
std::string PortName(int n);
// n of "<n>": digits only, no leading zero, a port number.
std::optional<int> PortNumberOfDigits(std::string_view digits);
// n of "COM<n>", COM in any case.
std::optional<int> PortNumberOfName(std::string_view name);

// Where the port names are looked up. Injectable so that tests can lay out a fake /dev
// and a fake sysfs.
struct PortNameRoots {
    // When set, only COM<n> entries in this directory count (PELMORA_DEVICE_DIR).
    std::optional<std::string> deviceDir;
    std::string devDir = "/dev";
    std::string sysClassTty = "/sys/class/tty";
    // Character devices by number, which tells the terminals apart from other devices.
    std::string sysDevChar = "/sys/dev/char";
    // The links udev makes by the USB identity of each adapter.
    std::string serialById = "/dev/serial/by-id";
};

// Which device a port number stands for, whether it is present, and how to describe it.
class PortNames {
public:
    explicit PortNames(PortNameRoots roots);
    // The roots of this machine: PELMORA_DEVICE_DIR when set, otherwise /dev and sysfs.
    static PortNames FromEnvironment();

    // The device path that port number n stands for; empty when n is out of range.
    std::string DevicePath(int n) const;
    // True when n's device exists, is a serial terminal (not this program's own terminal, the
    // console or another terminal that is no port) and is real hardware. Never opens it.
    bool IsPresent(int n) const;
    // A human description: "system console" for the machine's active console, else the USB
    // manufacturer, product and serial number (and its /dev/serial/by-id link) or what the
    // port's link leads to; or empty.
    std::string Description(int n) const;
    // The USB device behind n, when n is present and one is.
    std::optional<UsbIdentity> Usb(int n) const;
    // The port number that a device path stands for, if any.
    std::optional<int> NumberForPath(const std::string &path) const;
    // The directory whose changes announce ports coming and going.
    std::string WatchedDirectory() const;

    const PortNameRoots &Roots() const { return m_roots; }

private:
    PortNameRoots m_roots;
};

} // namespace pelmora
