// The USB identity of a port, written once for every platform.
#include "serial/ports/UsbIdentity.h"
#include "text/AsciiText.h"

namespace pelmora {

namespace {

// The four hexadecimal digits after `key` ("VID_") in an ID, lower case; empty when absent.
std::string HexAfter(std::string_view id, std::string_view key) {
    const std::string upper = AsciiUpper(id);
    const auto at = upper.find(key);
    if (at == std::string::npos || at + key.size() + 4 > id.size()) {
        return {};
    }
    const std::string_view digits = id.substr(at + key.size(), 4);
    return IsHexDigits(digits) ? AsciiLower(digits) : std::string();
}

// The serial number an instance ID carries, or empty when Windows made the instance up.
std::string SerialOfInstanceId(std::string_view instanceId) {
    const std::string upper = AsciiUpper(instanceId);
    if (upper.starts_with("FTDIBUS\\")) {
        // FTDIBUS\VID_0403+PID_6001+<serial><channel letter>\0000
        const auto begin = instanceId.rfind('+');
        const auto end = instanceId.find('\\', begin == std::string_view::npos ? 0 : begin);
        if (begin == std::string_view::npos || end == std::string_view::npos || end <= begin + 2) {
            return {};
        }
        return std::string(instanceId.substr(begin + 1, end - begin - 2));
    }
    // USB\VID_2341&PID_0043\<serial>; an '&' in the last part says Windows made it up.
    const auto last = instanceId.rfind('\\');
    if (!upper.starts_with("USB\\") || last == std::string_view::npos) {
        return {};
    }
    const std::string_view tail = instanceId.substr(last + 1);
    return tail.find('&') == std::string_view::npos ? std::string(tail) : std::string();
}

} // namespace

std::string UsbIdentityText(const UsbIdentity &usb, std::string_view address,
                            std::string_view description) {
    std::string text = "USB " + usb.vendorId + ":" + usb.productId;
    const auto add = [&](std::string_view label, const std::string &value) {
        if (!value.empty() && description.find(value) == std::string_view::npos) {
            text += ", ";
            text += label;
            text += value;
        }
    };
    add("", usb.manufacturer);
    add("", usb.product);
    add("serial ", usb.serialNumber);
    if (usb.byIdLink != address) {
        add("", usb.byIdLink);
    }
    add("hardware ID ", usb.hardwareId);
    add("instance ID ", usb.instanceId);
    return text;
}

std::optional<UsbIdentity> UsbIdentityOfWindowsIds(std::string_view hardwareId,
                                                   std::string_view instanceId) {
    UsbIdentity usb;
    for (const std::string_view id : {hardwareId, instanceId}) {
        if (usb.vendorId.empty() || usb.productId.empty()) {
            usb.vendorId = HexAfter(id, "VID_");
            usb.productId = HexAfter(id, "PID_");
        }
    }
    if (usb.vendorId.empty() || usb.productId.empty()) {
        return std::nullopt;
    }
    usb.serialNumber = SerialOfInstanceId(instanceId);
    usb.hardwareId = hardwareId;
    usb.instanceId = instanceId;
    return usb;
}

} // namespace pelmora
