#include "tools/cli/Commands.h"

#include "instrument/ResetProcedure.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"
#include "tools/cli/InputTerminal.h"
#include "tools/cli/ResetRequest.h"
#include "tools/cli/TerminalResetUser.h"

#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

constexpr const char *kResetHelp =
    R"(Usage: pelmora-cli reset PORT --erase-saved=yes|no --reset-calibration=yes|no [--trace]

Finds the instrument on PORT (38400 baud, then 9600), checks that it identifies itself as a
Tamrik or Orvandell instrument, and returns it to its factory defaults.

  PORT                        COM<n> or <n> (1-255), or a device path that stands for one
  --erase-saved=yes|no        also erase saved configurations, scripts and key assignments
  --reset-calibration=yes|no  also reset the laser and TEC user-calibration data of
                              channels 1 to 4 (changes the instrument's performance if it
                              was re-calibrated with them)
  --trace                     show every line sent and received on standard error

An answer that is not given is asked on the terminal; without a terminal the command
refuses to start. Exit status: 0 reset done, 1 port or instrument failed, 2 wrong usage.
)";

} // namespace

int RunResetCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << kResetHelp;
        return kExitSuccess;
    }
    ResetRequest request;
    if (const std::optional<std::string> problem =
            ParseResetRequest(args, PortNames::FromEnvironment(), InputIsTerminal(), request)) {
        return UsageError(*problem);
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
