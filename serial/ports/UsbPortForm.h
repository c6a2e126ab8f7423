#pragma once

#include "serial/ports/UsbIdentity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// A port named by the USB adapter behind it, the same on every platform: "usb:SERIAL" by its
// serial number, or "usb:VID:PID" (four hexadecimal digits each) for an adapter without one.
struct UsbPortForm {
    std::string serialNumber;
    std::string vendorId; // lower case, as UsbIdentity has it
    std::string productId;
};

// True for text that begins with "usb:", in any case.
bool HasUsbForm(std::string_view text);

// The form that text spells, or nothing with the problem said.
std::optional<UsbPortForm> ParseUsbPortForm(std::string_view text, std::string &problem);

// Serial numbers match whatever their case (Windows writes them in capitals in its IDs).
bool MatchesUsbPortForm(const UsbPortForm &form, const UsbIdentity &usb);

// A present port with a USB adapter behind it.
struct UsbPort {
    int number = 0;
    UsbIdentity usb;
};

// The port whose adapter a "usb:" form names, or the reason there is not exactly one.
struct UsbPortChoice {
    std::optional<int> number;
    std::string problem;
};

// The one port of `ports` that `text` names. A form that is not well made, matches no adapter
// or matches several is refused, naming the adapters there are or the ones it matches.
UsbPortChoice ChooseUsbPort(std::string_view text, const std::vector<UsbPort> &ports);

} // namespace pelmora
