#pragma once

#include "instrument/InstrumentConnection.h"
#include "serial/ports/PortMap.h"

#include <nlohmann/json.hpp>

#include <string>

namespace pelmora::cli {

// Keeps the fields in the order they are added, so that a person can read the output too.
using Json = nlohmann::ordered_json;

// "port" (COM<n>), "device" and "description" of a port number, and "usb" when a USB device is
// behind it. "device" is what the port stands for: a device path, or a ports file's URL.
Json PortJson(const PortMap &ports, int portNumber);
// The named fields of a USB identity; null for what the device or the system does not say.
Json UsbJson(const UsbIdentity &usb);

// "rate" and "identity": where the instrument was found and what it answered, or when it was
// not found, the last identity line heard (null when none was); "heard": what each rate gave
// back, its bytes escaped as in the trace, since they need not be text; and "error", why the
// port could not be opened, when it could not, with "error_kind" naming the reason.
void AddConnection(Json &object, const CComPort &port, const ConnectResult &result);
// The same, with the port's last open error and device path given apart from its port object.
void AddConnection(Json &object, const OpenError &openError, const std::string &devicePath,
                   const ConnectResult &result);

// A float as the shortest decimal that reads back as the same float, not as the longer
// expansion of its double. JSON has no number for NaN and the infinities: they are the strings
// "NaN", "Infinity" and "-Infinity" (the bits are in the value's raw bytes).
Json FloatJson(float value);

// Writes the object on one line of standard output, in ASCII; bytes that are not UTF-8
// become U+FFFD.
void PrintJson(const Json &object);

} // namespace pelmora::cli
