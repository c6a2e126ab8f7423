/*
 * Implements the reset command. StartPortCommand parses the arguments through ParseResetRequest
 * and sets up the trace and the port. RunResetProcedure then finds the instrument and resets it,
 * asking any missing answers through TerminalResetUser. Afterwards a failure is explained on
 * standard error, and with --json one object reports the port, the connection, the outcome and the
 * answers. An unanswered question takes its own path, with its own report and exit status.
 */
#include "tools/cli/Commands.h"

#include "instrument/ResetProcedure.h"
#include "serial/ComPort.h"
#include "serial/PortMap.h"
#include "tools/cli/CommandPort.h"
#include "tools/cli/ConnectReport.h"
#include "tools/cli/InputTerminal.h"
#include "tools/cli/JsonOutput.h"
#include "tools/cli/Outcome.h"
#include "tools/cli/ResetRequest.h"
#include "tools/cli/TerminalResetUser.h"
#include "tools/cli/TraceWriter.h"

#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

constexpr const char *kResetHelp =
    R"(Usage: pelmora-cli reset PORT --erase-saved=yes|no --reset-calibration=yes|no
                        [--json] [--trace[=FILE]]

Finds the instrument on PORT (38400 baud, then 9600), checks that it identifies
itself as a Tamrik or Orvandell instrument, and returns it to its factory
defaults.

  PORT                        COM<n> or <n> (1-255), a device path that
                              stands for one, rfc2217://HOST:PORT or
                              socket://HOST:PORT; or auto: the one
                              instrument that a scan of every port finds
                              (more than one: they are named and nothing is
                              reset)
  --allow-console             reset through PORT even though it is the
                              system console
  --erase-saved=yes|no        also erase saved configurations, scripts and
                              key assignments
  --reset-calibration=yes|no  also reset the laser and TEC user-calibration
                              data of channels 1 to 4 (changes the
                              instrument's performance if it was
                              re-calibrated with them)
  --json                      print one JSON object on standard output
                              instead of the final message (see
                              'pelmora-cli --help'); needs both answers
  --trace                     show every line sent and received on standard
                              error, with the time in ms
  --trace=FILE                write that trace to FILE instead

An answer that is not given is asked on the terminal; without a terminal the
command refuses to start. When no instrument answers, standard error says what
was heard at each rate. Exit status: 0 reset done, 1 port or instrument failed,
2 wrong usage (nothing was opened), 3 a question was not answered (end of input
or a read error: the general reset was sent, nothing after it), 4 output could
not be written, 128+N ended by signal N.
)";

// Says on standard error that a question went unanswered, and what the instrument got: the
// general reset, and the erasing of saved configurations when that was answered Yes.
int ReportUnansweredQuestion(const TerminalResetUser &user) {
    // Called only after a question was interrupted, so Interruption() holds a value. An erase
    // answer that was never given counts as No.
    const InputLine how = *user.Interruption();
    const bool erased = user.EraseSavedAnswer().value_or(false);
    std::cerr << "pelmora-cli: the question was not answered ("
              << (how == InputLine::EndOfInput  ? "end of input"
                  : how == InputLine::ReadError ? "the terminal could not be read"
                                                : "interrupted")
              << "): the reset stopped there.\n"
              << "Sent: the general reset (*RST;*RST 1;ERR?;LOCAL)"
              << (erased ? " and the erasing of saved configurations (*RST 1;ERR?;LOCAL).\n"
                         : ".\n")
              << "Nothing more was sent: " << (erased ? "" : "saved configurations kept, ")
              << "calibration kept.\n";
    // An interruption ends with kExitCtrlC. End of input and a read error share
    // kExitAnswerInterrupted.
    return how == InputLine::Interrupted ? kExitCtrlC : kExitAnswerInterrupted;
}

} // namespace

int RunResetCommand(const Arguments &args) {
    ResetRequest request;
    TraceWriter trace;
    CComPort port;
    // Whether a terminal is present decides if missing answers may be asked later or must be given
    // now.
    const auto parse = [&request](const Arguments &rest, const PortMap &ports) {
        return ParseResetRequest(rest, ports, InputIsTerminal(), request);
    };
    // When a status comes back, the run ends with it before the procedure starts.
    if (const std::optional<int> status =
            StartPortCommand(args, kResetHelp, parse, request.output, request.port, trace, port)) {
        return *status;
    }
    // The answers passed are the parsed ones, possibly empty. The third argument tells the user
    // object whether the run is without --json.
    TerminalResetUser user(request.eraseSaved, request.resetCalibration, !request.output.json);
    ConnectResult connection;
    // The procedure fills connection. It is read afterwards for the report of what was heard and
    // for the JSON object.
    const ResetOutcome outcome = RunResetProcedure(port, request.port, user, &connection);
    if (outcome == ResetOutcome::AnswerInterrupted) {
        // Only asked without --json, so no object is owed.
        return ReportUnansweredQuestion(user);
    }
    // Only these outcomes get an explanation here. PrintHeard says what was heard at each rate.
    if (outcome == ResetOutcome::InstrumentNotFound) {
        PrintHeard(connection, port.LastDevicePath());
    } else if (outcome == ResetOutcome::OpenFailed || outcome == ResetOutcome::ReopenFailed) {
        std::cerr << DescribeOpenError(port.LastOpenError(), port.LastDevicePath()) << '\n';
    }
    if (request.output.json) {
        Json object = PortJson(request.port);
        AddConnection(object, port, connection);
        object["outcome"] = OutcomeName(OutcomeOf(outcome));
        object["message"] = user.LastMessage();
        // Both answers are dereferenced without a check, so both must be set whenever --json
        // reaches this point.
        object["erase_saved"] = *request.eraseSaved;
        object["reset_calibration"] = *request.resetCalibration;
        PrintJson(object);
    }
    // Every outcome other than Success gives kExitFailure here.
    return outcome == ResetOutcome::Success ? kExitSuccess : kExitFailure;
}

} // namespace pelmora::cli
