#include "tools/cli/arguments/ResetRequest.h"

#include "tools/cli/arguments/PortArgument.h"
#include "tools/cli/arguments/YesNoAnswer.h"

namespace pelmora::cli {

namespace {

// Parses the value of "--name=yes|no" as the questions take it; false for any other value.
bool ParseAnswer(const std::string &value, std::optional<bool> &answer) {
    const std::optional<bool> yes = ReadYesNoAnswer(value);
    if (yes) {
        answer = yes;
    }
    return yes.has_value();
}

} // namespace

std::optional<std::string> ParseResetRequest(const Arguments &args, PortMap &ports, bool canAsk,
                                             ResetRequest &request) {
    std::optional<std::string> port;
    for (const std::string &arg : args) {
        if (TakeOutputOption(arg, request.output)) {
            continue;
        }
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "--erase-saved") {
            if (!ParseAnswer(value, request.eraseSaved)) {
                return "--erase-saved takes yes or no (or y or n)";
            }
        } else if (name == "--reset-calibration") {
            if (!ParseAnswer(value, request.resetCalibration)) {
                return "--reset-calibration takes yes or no (or y or n)";
            }
        } else if (arg == "--strict") {
            request.strict = true;
        } else if (arg == "--no-record") {
            request.noRecord = true;
        } else if (arg == "--record-required") {
            request.recordRequired = true;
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
    if (auto problem = TakePortArgument(*port, ports, request.port)) {
        return problem;
    }
    request.portNamed = *port;
    if (request.noRecord && request.recordRequired) {
        return "--no-record and --record-required ask for opposite things";
    }
    const bool answersGiven = request.eraseSaved && request.resetCalibration;
    if (!answersGiven && request.output.json) {
        return "with --json give --erase-saved and --reset-calibration: no question is asked";
    }
    if (!answersGiven && !canAsk) {
        return "give --erase-saved and --reset-calibration: there is no terminal to ask on";
    }
    return std::nullopt;
}

} // namespace pelmora::cli
