/*
 * Carries out identify. Once StartPortCommand has settled the port, it connects to the instrument
 * on it and closes the port. It then reports the attempt, either as one JSON object or as the rate
 * and identity heard, followed by a note on standard error when no accepted instrument answered.
 * Only a full connection exits 0.
 */
#include "tools/cli/commands/Commands.h"

#include "instrument/InstrumentConnection.h"
#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "text/OutsideText.h"
#include "tools/cli/arguments/IdentifyRequest.h"
#include "tools/cli/commands/CommandPort.h"
#include "tools/cli/commands/PortHelp.h"
#include "tools/cli/reports/ConnectReport.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/TraceWriter.h"

#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

// Built when the program starts from raw text and the shared port-operand help, which is why it is
// a std::string rather than a literal.
const std::string kIdentifyHelp =
    R"(Usage: pelmora-cli identify PORT [--json] [--trace[=FILE]] [--allow-console]

Looks for the instrument on PORT as reset does (a wake-up line, TERMINAL OFF,
what it says read and discarded, then *IDN?; at 38400 baud, then at 9600) and
prints the rate and the identity it answered with: "38400 baud: <identity>".
Sends nothing that resets the instrument or writes to it.

)" +
    PortOperandHelp(19, std::string("; or auto: the one instrument that a scan of every port "
                                    "finds (see 'scan") +
                            kUnbrokenSpace + "--help')") +
    R"(  --allow-console  ask PORT even though it is the system console (refused
                   otherwise)
  --json           print one JSON object instead (see 'pelmora-cli --help')
  --trace          show every line sent and received on standard error, with
                   the time in ms
  --trace=FILE     write that trace to FILE instead

Exit status: 0 a Tamrik or Orvandell instrument answered; 1 the port could not
be opened or no such instrument answered (standard error then says what was
heard at each rate, and an identity line that was heard is still printed); 2
wrong usage (nothing was opened), auto found more than one instrument, or a
local device and a ports file both claim the number; 4 output could not be
written.
)";

} // namespace

int RunIdentifyCommand(const Arguments &args, RunPorts &ports) {
    IdentifyRequest request;
    TraceWriter trace;
    // The port exists before the start because StartPortCommand attaches the trace to it.
    CComPort port = ports.MakePort();
    // The lambda fills this command's own request, while StartPortCommand works only through its
    // PortRequest part.
    const auto parse = [&request](const Arguments &rest, PortMap &map) {
        return ParseIdentifyRequest(rest, map, request);
    };
    if (const std::optional<int> status =
            StartPortCommand({args, kIdentifyHelp, parse, request, ports}, trace, port)) {
        return *status;
    }
    // By now request.port is a real number: auto has been settled, or StartPortCommand would have
    // returned a status.
    const ConnectResult result = ConnectToInstrument(port, request.port);
    // Closed before reporting. The report still asks the port for the last device path it used.
    port.Close();
    const bool identified = result.status == ConnectStatus::Connected;
    if (request.output.json) {
        Json object = PortJson(ports.Map(), request.port);
        AddConnection(object, port, result);
        object["outcome"] = OutcomeName(OutcomeOf(result.status));
        PrintJson(object);
    } else if (const ConnectionAttempt *identity = IdentityAttempt(result)) {
        std::cout << FoundAt(*identity, port.LastDevicePath()) << '\n';
    }
    // Called in both output modes, so the note on standard error accompanies the JSON as well.
    ReportNotConnected(port, result);
    return identified ? kExitSuccess : kExitFailure;
}

} // namespace pelmora::cli
