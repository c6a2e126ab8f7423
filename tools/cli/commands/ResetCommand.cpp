/*
 * Runs the reset command: finds the instrument on a port, takes or asks for the two reset choices,
 * runs the reset procedure and reports how it went, as text or as one JSON object. RunResetCommand
 * parses and opens through StartPortCommand. It then hands the port, a TerminalResetUser and the
 * record's keeper to RunResetProcedure, which fills a ResetHeard. ReportReset chooses the report
 * in a fixed order: a noted signal first, then an unanswered question, then the ordinary outcome.
 * The exit status goes through CliResetRecord::Finish only after that report is made.
 */
#include "tools/cli/commands/Commands.h"

#include "instrument/ResetProcedure.h"
#include "record/RecordFile.h"
#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/ResetRequest.h"
#include "tools/cli/commands/CliResetRecord.h"
#include "tools/cli/commands/CommandPort.h"
#include "tools/cli/commands/PortHelp.h"
#include "tools/cli/commands/TerminalResetUser.h"
#include "tools/cli/platform/SignalExit.h"
#include "tools/cli/platform/Terminal.h"
#include "tools/cli/reports/AnswersReport.h"
#include "tools/cli/reports/ConnectReport.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/TraceWriter.h"

#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

// The PORT line starts at column 30, where the option descriptions start ("  --allow-console" is
// 17 columns plus 13 spaces).
const std::string kResetHelp =
    R"(Usage: pelmora-cli reset PORT --erase-saved=yes|no --reset-calibration=yes|no
                        [--strict] [--no-record|--record-required] [--json]
                        [--trace[=FILE]]

Finds the instrument on PORT (38400 baud, then 9600), checks that it identifies
itself as a Tamrik or Orvandell instrument, and returns it to its factory
defaults.

)" +
    PortOperandHelp(30, "; or auto: the one instrument that a scan of every port finds (more than "
                        "one: they are named and nothing is reset)") +
    R"(  --allow-console             reset through PORT even though it is the
                              system console
  --erase-saved=yes|no        also erase saved configurations, scripts and
                              key assignments (y and n too, in any capitals,
                              as at the questions)
  --reset-calibration=yes|no  also reset the laser and TEC user-calibration
                              data of channels 1 to 4 (changes the
                              instrument's performance if it was
                              re-calibrated with them)
  --strict                    exit 1 when the instrument answered ERR? with
                              an error number, or did not answer at all
                              after its identity
  --no-record                 keep no record of this reset (see
                              'pelmora-cli history --help')
  --record-required           exit 4 when the record of this reset cannot be
                              written
  --json                      print one JSON object on standard output
                              instead of the final message (see
                              'pelmora-cli --help'); needs both answers
  --trace                     show every line sent and received on standard
                              error, with the time in ms
  --trace=FILE                write that trace to FILE instead

Before the reset, standard output names the instrument found: "Found the
instrument at 38400 baud: <identity>". An answer that is not given is asked on
the terminal; without a terminal the command refuses to start. When no
instrument answers, standard error says what was heard at each rate. After the
reset, standard error names every error number that the instrument answered
ERR? with, and the line it followed, and says so when the instrument answered
nothing at all after its identity. Once the port was tried, one record of the
reset (with the user and host names) is added to the record file before the
outcome is reported, whatever the outcome; when it cannot be written, standard
error says so after the outcome.
Exit status: 0 reset done, 1 port or instrument failed (with --strict also an
error number or no answer after the identity), 2 wrong usage (nothing was
opened), 3 a question was not answered (end of input or a read error: the
general reset was sent, nothing after it), 4 output could not be written (with
--record-required also the record), 128+N ended by signal N (after the
instrument was found: the lines sent so far are named, and --json prints an
object with "outcome": "interrupted").
)";

// Says on standard error that a question went unanswered, and what the instrument got.
int ReportUnansweredQuestion(const TerminalResetUser &user, const ResetHeard &heard) {
    // Precondition: the user has noted an interruption; ReportReset calls this only for
    // AnswerInterrupted.
    const InputLine how = *user.Interruption();
    std::cerr << "pelmora-cli: the question was not answered ("
              << (how == InputLine::EndOfInput  ? "end of input"
                  : how == InputLine::ReadError ? "the terminal could not be read"
                                                : "interrupted")
              << "): the reset stopped there.\n"
              << DescribeResetLinesSent(heard.afterIdentity);
    // Ctrl-C at a question exits as kExitCtrlC; end of input and read errors give
    // kExitAnswerInterrupted.
    return how == InputLine::Interrupted ? kExitCtrlC : kExitAnswerInterrupted;
}

// Says that a signal stopped the reset, and what the instrument got; with --json also as one
// object. The port is closed by now.
int ReportInterruption(const Interruption &interruption, const ResetRequest &request,
                       RunPorts &ports, const CComPort &port, const ResetHeard &heard) {
    // DescribeResetLinesSent lists the lines sent after the identity, so the user sees how far the
    // reset got.
    std::cerr << "pelmora-cli: interrupted (" << interruption.signal
              << "): the reset stopped there.\n"
              << DescribeResetLinesSent(heard.afterIdentity);
    if (request.output.json) {
        Json object = PortJson(ports.Map(), request.port);
        AddConnection(object, port, heard.connection);
        object["outcome"] = OutcomeName(Outcome::Interrupted);
        object["signal"] = interruption.signal;
        // lines_sent holds just the lines, in the order sent; their answers are added separately
        // through AddAnswers.
        Json sent = Json::array();
        for (const ErrorQuery &query : heard.afterIdentity) {
            sent.push_back(query.line);
        }
        object["lines_sent"] = std::move(sent);
        AddAnswers(object, heard.afterIdentity);
        // With --json both answers were given on the command line, as the help requires, so both
        // hold values here.
        object["erase_saved"] = *request.eraseSaved;
        object["reset_calibration"] = *request.resetCalibration;
        PrintJson(object);
    }
    return interruption.exitStatus;
}

// Reports the reset's outcome, as a message and with --json as one object; the exit status.
int ReportReset(const ResetRequest &request, RunPorts &ports, const CComPort &port,
                const TerminalResetUser &user, ResetOutcome outcome, const ResetHeard &heard) {
    // A signal outranks every outcome: whatever RunResetProcedure returned, an interruption noted
    // during it is what gets reported.
    if (const std::optional<Interruption> interruption = NotedInterruption()) {
        return ReportInterruption(*interruption, request, ports, port, heard);
    }
    if (outcome == ResetOutcome::AnswerInterrupted) {
        // Only asked without --json, so no object is owed.
        return ReportUnansweredQuestion(user, heard);
    }
    // Only an instrument that was not found gets what was heard at each rate; open and reopen
    // failures name the device path and the error instead.
    if (outcome == ResetOutcome::InstrumentNotFound) {
        PrintHeard(heard.connection, port.LastDevicePath());
    } else if (outcome == ResetOutcome::OpenFailed || outcome == ResetOutcome::ReopenFailed) {
        std::cerr << DescribeOpenError(port.LastOpenError(), port.LastDevicePath()) << '\n';
    }
    // Answers are reported for every remaining outcome; the second argument tells ReportAnswers
    // whether the reset succeeded.
    ReportAnswers(heard.afterIdentity, outcome == ResetOutcome::Success);
    if (request.output.json) {
        Json object = PortJson(ports.Map(), request.port);
        AddConnection(object, port, heard.connection);
        object["outcome"] = OutcomeName(OutcomeOf(outcome));
        // message carries the user's last message, which the JSON prints in place of the final
        // message.
        object["message"] = user.LastMessage();
        object["erase_saved"] = *request.eraseSaved;
        object["reset_calibration"] = *request.resetCalibration;
        AddAnswers(object, heard.afterIdentity);
        PrintJson(object);
    }
    const bool failsStrict = request.strict && AnswersFailStrict(heard.afterIdentity);
    // With --strict, AnswersFailStrict can turn a successful reset into a failure.
    return outcome == ResetOutcome::Success && !failsStrict ? kExitSuccess : kExitFailure;
}

} // namespace

int RunResetCommand(const Arguments &args, RunPorts &ports) {
    ResetRequest request;
    TraceWriter trace;
    CComPort port = ports.MakePort();
    // InputIsTerminal lets parsing refuse a missing answer when there is no terminal to ask it on.
    const auto parse = [&request](const Arguments &rest, PortMap &map) {
        return ParseResetRequest(rest, map, InputIsTerminal(), request);
    };
    if (const std::optional<int> status =
            StartPortCommand({args, kResetHelp, parse, request, ports}, trace, port)) {
        return *status;
    }
    // An empty record path means no record is kept, which --record-required cannot accept, so this
    // is a usage error before any reset starts.
    if (request.recordRequired && !RecordFilePath()) {
        return UsageError("--record-required, but PELMORA_RECORD_FILE is set empty: no record is "
                          "kept");
    }
    // The third argument lets the user ask questions only without --json; the user also gets the
    // port.
    TerminalResetUser user(request.eraseSaved, request.resetCalibration, !request.output.json,
                           &port);
    // The record exists before the procedure runs, since the procedure writes to it through
    // record.Keeper().
    CliResetRecord record(request, ports);
    ResetHeard heard;
    const ResetOutcome outcome =
        RunResetProcedure(port, request.port, user, &heard, record.Keeper());
    // ReportReset runs first, so the outcome is shown before Finish deals with the record; Finish
    // may return a different exit status.
    return record.Finish(ReportReset(request, ports, port, user, outcome, heard));
}

} // namespace pelmora::cli
