// The "usb:" port form and which present adapter it names, without looking at the machine.
#include "serial/ports/UsbPortForm.h"

#include "serial/ports/PortNames.h"
#include "text/AsciiText.h"

namespace pelmora {

namespace {

// ParseUsbPortForm strips this prefix, and HasUsbForm compares against it without regard to case.
constexpr std::string_view kUsbPrefix = "usb:";

// True only for exactly four characters that IsHexDigits accepts, so "403" or "04030" is not read
// as an ID.
bool IsUsbId(std::string_view text) {
    return text.size() == 4 && IsHexDigits(text);
}

// "COM33 (0403:6001, serial A12345)", as a refusal names an adapter.
std::string PortText(const UsbPort &port) {
    // An adapter without a serial number is listed by its IDs alone, ending as "(2341:0043)".
    std::string text = PortName(port.number) + " (" + port.usb.vendorId + ":" + port.usb.productId;
    if (!port.usb.serialNumber.empty()) {
        text += ", serial " + port.usb.serialNumber;
    }
    return text + ")";
}

// Puts ", " only between entries, so an empty list gives an empty string.
std::string PortsText(const std::vector<const UsbPort *> &ports) {
    std::string text;
    for (const UsbPort *port : ports) {
        text += (text.empty() ? "" : ", ") + PortText(*port);
    }
    return text;
}

} // namespace

bool HasUsbForm(std::string_view text) {
    return text.size() >= kUsbPrefix.size() &&
           EqualIgnoringAsciiCase(text.substr(0, kUsbPrefix.size()), kUsbPrefix);
}

std::optional<UsbPortForm> ParseUsbPortForm(std::string_view text, std::string &problem) {
    if (!HasUsbForm(text)) {
        problem = "'" + std::string(text) + "' does not begin with usb:";
        return std::nullopt;
    }
    const std::string_view rest = text.substr(kUsbPrefix.size());
    if (rest.empty()) {
        problem = "'" + std::string(text) +
                  "' names no adapter: use usb:SERIAL or usb:VID:PID (hexadecimal, as 0403:6001)";
        return std::nullopt;
    }
    const auto colon = rest.find(':');
    // Only the exact shape "XXXX:XXXX" reads as IDs. For example, "0403:6001" gives vendor 0403
    // and product 6001, while "0403:60011" falls through and is taken whole as a serial number,
    // colon included.
    if (colon == 4 && rest.size() == 9 && IsUsbId(rest.substr(0, 4)) && IsUsbId(rest.substr(5))) {
        return UsbPortForm{{}, AsciiLower(rest.substr(0, 4)), AsciiLower(rest.substr(5))};
    }
    // Any other text after the prefix is a serial number, kept as written, and the IDs stay empty.
    return UsbPortForm{std::string(rest), {}, {}};
}

bool MatchesUsbPortForm(const UsbPortForm &form, const UsbIdentity &usb) {
    // A serial form ignores the IDs entirely. An ID form compares exact strings, so it relies on
    // both sides being lower case.
    if (!form.serialNumber.empty()) {
        return EqualIgnoringAsciiCase(form.serialNumber, usb.serialNumber);
    }
    return form.vendorId == usb.vendorId && form.productId == usb.productId;
}

UsbPortChoice ChooseUsbPort(std::string_view text, const std::vector<UsbPort> &ports) {
    UsbPortChoice choice;
    const std::optional<UsbPortForm> form = ParseUsbPortForm(text, choice.problem);
    if (!form) {
        return choice;
    }
    // `all` is kept only to list every present adapter when nothing matches.
    std::vector<const UsbPort *> all;
    std::vector<const UsbPort *> matches;
    for (const UsbPort &port : ports) {
        all.push_back(&port);
        if (MatchesUsbPortForm(*form, port.usb)) {
            matches.push_back(&port);
        }
    }
    const std::string quoted = "'" + std::string(text) + "'";
    // Two adapters that both report 0403:6001, named as "usb:0403:6001", give no number and a
    // problem that names both.
    if (matches.size() == 1) {
        choice.number = matches.front()->number;
    } else if (matches.empty()) {
        choice.problem = quoted + " matches no USB adapter; " +
                         (all.empty() ? "none is present" : "present: " + PortsText(all));
    } else {
        choice.problem = quoted + " matches " + std::to_string(matches.size()) + " USB adapters, " +
                         PortsText(matches) +
                         ": name one by its serial number (usb:SERIAL) or its port";
    }
    return choice;
}

} // namespace pelmora
