#include "tools/cli/Commands.h"

#include "instrument/ResetProcedure.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"
#include "tools/cli/PortArgument.h"
#include "tools/cli/TerminalResetUser.h"

#include <iostream>
#include <optional>
#include <unistd.h>

namespace pelmora::cli {

namespace {

constexpr const char *kResetHelp =
    R"(Usage: pelmora-cli reset PORT --erase-saved=yes|no --reset-calibration=yes|no [--trace]

Finds the instrument on PORT (38400 baud, then 9600), checks that it identifies itself as a
Tamrik or Orvandell instrument, and returns it to its factory defaults.

  PORT                        COM<n> or <n> (1-255), or a device path such as /dev/ttyUSB0
  --erase-saved=yes|no        also erase saved configurations, scripts and key assignments
  --reset-calibration=yes|no  also reset the laser and TEC user-calibration data of
                              channels 1 to 4 (changes the instrument's performance if it
                              was re-calibrated with them)
  --trace                     show every line sent and received on standard error

An answer that is not given is asked on the terminal; without a terminal the command
refuses to start. Exit status: 0 reset done, 1 port or instrument failed, 2 wrong usage.
)";

struct ResetRequest {
    int port = 0;
    std::optional<bool> eraseSaved;
    std::optional<bool> resetCalibration;
    bool trace = false;
};

// Parses "--name=yes|no"; returns false for any other value.
bool ParseAnswer(const std::string &value, std::optional<bool> &answer) {
    if (value == "yes" || value == "no") {
        answer = value == "yes";
        return true;
    }
    return false;
}

std::optional<int> ParseRequest(const Arguments &args, ResetRequest &request) {
    std::optional<std::string> port;
    for (const std::string &arg : args) {
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "--erase-saved") {
            if (!ParseAnswer(value, request.eraseSaved)) {
                return UsageError("--erase-saved takes yes or no");
            }
        } else if (name == "--reset-calibration") {
            if (!ParseAnswer(value, request.resetCalibration)) {
                return UsageError("--reset-calibration takes yes or no");
            }
        } else if (arg == "--trace") {
            request.trace = true;
        } else if (arg.starts_with("-")) {
            return UsageError("unknown option '" + arg + "'");
        } else if (port) {
            return UsageError("only one port can be reset at a time");
        } else {
            port = arg;
        }
    }
    if (!port) {
        return UsageError("no port given");
    }
    const std::optional<int> number = ParsePortArgument(*port, PortNames::FromEnvironment());
    if (!number) {
        return UsageError("'" + *port +
                          "' is not a port: use COM1-COM255, 1-255 or a device "
                          "path that stands for one");
    }
    request.port = *number;
    if ((!request.eraseSaved || !request.resetCalibration) && ::isatty(STDIN_FILENO) == 0) {
        return UsageError("give --erase-saved and --reset-calibration: there is no terminal to "
                          "ask on");
    }
    return std::nullopt;
}

} // namespace

int RunResetCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << kResetHelp;
        return kExitSuccess;
    }
    ResetRequest request;
    if (const std::optional<int> usage = ParseRequest(args, request)) {
        return *usage;
    }
    CComPort port;
    port.m_bTrace = request.trace;
    TerminalResetUser user(request.eraseSaved, request.resetCalibration);
    const ResetOutcome outcome = RunResetProcedure(port, request.port, user);
    if (outcome == ResetOutcome::OpenFailed || outcome == ResetOutcome::ReopenFailed) {
        std::cerr << DescribeOpenError(port.LastOpenError(), port.LastDevicePath()) << '\n';
    }
    return outcome == ResetOutcome::Success ? kExitSuccess : kExitFailure;
}

} // namespace pelmora::cli
