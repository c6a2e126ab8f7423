/*
 * Builds the objects of the command line's --json output and prints them. PortJson and UsbJson
 * describe a port and its USB identity, turning empty strings into null. AddConnection adds the
 * result of a connection search to an object, one "heard" entry per attempt. FloatJson keeps
 * floats short and gives strings for non-finite ones, and PrintJson writes the object on one line.
 */
#include "tools/cli/reports/JsonOutput.h"

#include "serial/ports/PortNames.h"
#include "text/TraceText.h"
#include "tools/cli/reports/ConnectReport.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace pelmora::cli {

namespace {

std::string HeardKindName(HeardKind kind) {
    switch (kind) {
    case HeardKind::Nothing:
        return "nothing";
    case HeardKind::NotText:
        return "not-text";
    case HeardKind::OtherLines:
        return "other-lines";
    case HeardKind::Identity:
        return "identity";
    }
    // Reached only for a value outside the four named kinds; it gives an empty name.
    return {};
}

} // namespace

Json UsbJson(const UsbIdentity &usb) {
    const auto text = [](const std::string &value) {
        // An empty value becomes null, so a reader can tell "not said" apart from a real value
        // without comparing it to "".
        return value.empty() ? Json(nullptr) : Json(value);
    };
    return Json{{"vendor_id", text(usb.vendorId)},         {"product_id", text(usb.productId)},
                {"manufacturer", text(usb.manufacturer)},  {"product", text(usb.product)},
                {"serial_number", text(usb.serialNumber)}, {"by_id", text(usb.byIdLink)},
                {"hardware_id", text(usb.hardwareId)},     {"instance_id", text(usb.instanceId)}};
}

Json PortJson(const PortMap &ports, int portNumber) {
    Json object{{"port", PortName(portNumber)},
                {"device", ports.Address(portNumber)},
                {"description", ports.Description(portNumber)}};
    if (const std::optional<UsbIdentity> usb = ports.Usb(portNumber)) {
        object["usb"] = UsbJson(*usb);
    }
    return object;
}

void AddConnection(Json &object, const CComPort &port, const ConnectResult &result) {
    AddConnection(object, port.LastOpenError(), port.LastDevicePath(), result);
}

void AddConnection(Json &object, const OpenError &openError, const std::string &devicePath,
                   const ConnectResult &result) {
    // "rate" and "identity" come from the attempt that IdentityAttempt picks; both are null when
    // it picks none.
    const ConnectionAttempt *identity = IdentityAttempt(result);
    // A raw TCP port's rate is its server's, unknown here.
    const bool rateUnknown = RateIsTheServers(devicePath);
    const auto rate = [rateUnknown](int baudRate) {
        return rateUnknown ? Json(nullptr) : Json(baudRate);
    };
    object["rate"] = identity != nullptr ? rate(identity->baudRate) : Json(nullptr);
    object["identity"] = identity != nullptr ? Json(identity->reply) : Json(nullptr);
    Json heard = Json::array();
    for (const ConnectionAttempt &attempt : result.attempts) {
        Json drained = Json::array();
        for (const std::string &line : attempt.drained) {
            // The drained lines and the reply are escaped as in the trace, since they need not be
            // text; ClassifyHeard still sees the raw attempt.
            drained.push_back(EscapeForTrace(line));
        }
        heard.push_back(Json{{"rate", rate(attempt.baudRate)},
                             {"heard", HeardKindName(ClassifyHeard(attempt))},
                             {"reply", EscapeForTrace(attempt.reply)},
                             {"drained", std::move(drained)}});
    }
    object["heard"] = std::move(heard);
    // Only the two open failures carry "error" and "error_kind"; Connected and NotFound have
    // neither field.
    if (result.status == ConnectStatus::OpenFailed ||
        result.status == ConnectStatus::ReopenFailed) {
        object["error"] = DescribeOpenError(openError, devicePath);
        object["error_kind"] = OpenErrorKindName(openError.kind);
    }
}

Json FloatJson(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // Converting through the float's shortest text keeps the value short: 0.1f widened to double
    // would print as 0.10000000149011612, but to_chars gives "0.1", and strtod reads that back as
    // the double 0.1.
    return std::strtod(std::string(text, result.ptr).c_str(), nullptr);
}

void PrintJson(const Json &object) {
    std::cout << object.dump(-1, ' ', true, Json::error_handler_t::replace) << '\n';
}

} // namespace pelmora::cli
