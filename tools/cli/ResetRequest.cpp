/*
 * Turns the arguments of reset into a ResetRequest: the two yes/no answers, tracing, and exactly
 * one port. A problem comes back as text for a usage error; nullopt means the request is complete.
 */
#include "tools/cli/ResetRequest.h"

#include "tools/cli/PortArgument.h"

namespace pelmora::cli {

namespace {

// Parses "--name=yes|no"; returns false for any other value.
bool ParseAnswer(const std::string &value, std::optional<bool> &answer) {
    // Only lowercase yes or no is accepted. "--erase-saved" without '=' has an empty value and is
    // refused.
    if (value == "yes" || value == "no") {
        answer = value == "yes";
        return true;
    }
    return false;
}

} // namespace

std::optional<std::string> ParseResetRequest(const Arguments &args, const PortNames &names,
                                             bool canAsk, ResetRequest &request) {
    std::optional<std::string> port;
    for (const std::string &arg : args) {
        const auto eq = arg.find('=');
        // The name is the text before the first '=', so "--erase-saved=yes=no" has the value
        // "yes=no" and is refused. A repeated option keeps its last value.
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "--erase-saved") {
            if (!ParseAnswer(value, request.eraseSaved)) {
                return "--erase-saved takes yes or no";
            }
        } else if (name == "--reset-calibration") {
            if (!ParseAnswer(value, request.resetCalibration)) {
                return "--reset-calibration takes yes or no";
            }
        } else if (arg == "--trace") {
            request.trace = true;
        } else if (arg.starts_with("-")) {
            return "unknown option '" + arg + "'";
        } else if (port) {
            return "only one port can be reset at a time";
        } else {
            port = arg;
        }
    }
    if (!port) {
        return "no port given";
    }
    const std::optional<int> number = ParsePortArgument(*port, names);
    if (!number) {
        return "'" + *port +
               "' is not a port: use COM1-COM255, 1-255 or a device path that stands for one";
    }
    request.port = *number;
    // This check comes after the port, so a bad port is reported first. For example, "COM3
    // --erase-saved=yes" with no terminal fails here, because the calibration answer is missing.
    if ((!request.eraseSaved || !request.resetCalibration) && !canAsk) {
        return "give --erase-saved and --reset-calibration: there is no terminal to ask on";
    }
    return std::nullopt;
}

} // namespace pelmora::cli
