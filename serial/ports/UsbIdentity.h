#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// What the USB device behind a port says it is. Text fields are empty when the device or the
// system does not say; IDs are four lower-case hexadecimal digits.
struct UsbIdentity {
    std::string vendorId;
    std::string productId;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // Linux: the link udev made for the device in /dev/serial/by-id, as a full path.
    std::string byIdLink;
    // Windows: the port's first hardware ID and its device instance ID.
    std::string hardwareId;
    std::string instanceId;

    bool operator==(const UsbIdentity &) const = default;
};

// "USB 0403:6001" and then each field, as "serial A12345", that `description` does not already
// carry, so that a line with both does not say a thing twice.
std::string UsbIdentityText(const UsbIdentity &usb, std::string_view description);

// The identity that Windows' IDs of a port spell out: the vendor and product IDs (VID_xxxx,
// PID_xxxx) of the hardware ID or the instance ID, and the serial number that the instance ID
// carries ("FTDIBUS\VID_0403+PID_6001+A12345A\0000": A12345, the FTDI driver's channel letter
// taken off; "USB\VID_2341&PID_0043\85736323": 85736323). Nothing when neither ID names a
// vendor and product, i.e. no USB device is behind the port.
std::optional<UsbIdentity> UsbIdentityOfWindowsIds(std::string_view hardwareId,
                                                   std::string_view instanceId);

} // namespace pelmora
