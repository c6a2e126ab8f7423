// pelmora-cli: the reset of a bench instrument, and its port list, without a window.
#include "generated/Version.h"
#include "text/OutsideText.h"
#include "tools/cli/commands/Commands.h"
#include "tools/cli/commands/PortHelp.h"
#include "tools/cli/platform/SignalExit.h"
#include "tools/cli/platform/Terminal.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/ProgramOutput.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

// First part of the full help: Run prints it, then PortsHelp(), then kExitStatusHelp, and its
// closing empty line keeps the ports paragraph apart from the list of options above it.
constexpr const char *kCommandsHelp = R"(Usage: pelmora-cli COMMAND [OPTIONS]

Returns a Tamrik or Orvandell laser-diode driver or TEC controller to its
factory defaults over a serial port, without opening a window.

Commands:
  list [--json]             List the serial ports present: COM number, device,
                            description.
  scan [PORT...] [OPTIONS]  Find the instrument: the connection phase of
                            identify on every port listed (or the PORTs
                            named) at once, one line per port. Sends *IDN? to
                            every port it asks; never to the system console.
  identify PORT [OPTIONS]   Find the instrument on PORT (38400 baud, then
                            9600) and print the rate and its identity; sends
                            nothing that resets or writes.
  reset PORT [OPTIONS]      Find the instrument on PORT (38400 baud, then
                            9600), check its identity, and reset it to
                            factory defaults.
  mem read|write PORT ADDRESS [OPTIONS]
                            Find the instrument on PORT as reset does, then
                            read or write its memory at ADDRESS (a float, a
                            2-byte value, a byte, or a block read). A write
                            needs --yes.
  history [PORT|SERIAL] [--since=DATE] [--json]
                            Print the record of past resets: time, port,
                            instrument serial number, what was erased,
                            outcome. Every reset is recorded (with the user
                            and host names) unless reset --no-record is given
                            or PELMORA_RECORD_FILE is set empty.

Run 'pelmora-cli COMMAND --help' for the options of a command, and
'pelmora-cli --version' for the version.

PORT may also be "auto" for identify, reset and mem: a scan of every port
first, then the one instrument it found (none: exit 1; more than one: they are
named, exit 2).

Options of identify, reset and mem:
  --allow-console  talk to the port even though it is the system console
                   (refused otherwise)
  --json           print one JSON object on standard output, on one line, for
                   scripts
  --trace          show every line sent and received on standard error, each
                   with the time in milliseconds since the start
  --trace=FILE     write that trace to FILE instead

The JSON object holds "port" (COM<n>), "device", "description", "rate" (the
baud rate the instrument answered at, or null: none, or a socket:// port, whose
rate is the server's), "identity" (its answer to *IDN?, or null), "outcome"
(such as "identified", "reset", "read", "not-found", "open-failed",
"interrupted"), "heard" (what each rate gave back) and, for mem, "values".
reset and mem write add "answers" (each line sent after the identity, the
instrument's answer to its ERR? or null, and its "status") and
"silent_after_identity". The exit status is the same as without --json. Wrong
usage with --json also prints an object: {"outcome": "usage-error", "message":
...}.

)";

// Starts with a line end so that, printed right after the ports paragraph (which ends its own last
// line), one blank line separates the two.
constexpr const char *kExitStatusHelp = R"(
When no instrument answers, the lines after the message on standard error say
what was heard at each rate: nothing, bytes that are not text (a wrong baud
rate), or the identity of a device that is not a Tamrik or Orvandell
instrument.

Exit status: 0 success, 1 the instrument or port failed (with --strict also an
error number in answer to ERR?, or no answer at all after the identity), 2
wrong usage (nothing was opened), 3 a question of reset was not answered (end
of input or a read error: the general reset was sent, nothing after it), 4
output could not be written (standard output, standard error or the trace
file), 128+N ended by signal N (Ctrl-C: 130), with the port given back as it
was found; after reset found the instrument, what was sent is said first.
)";

} // namespace

// True when --help or -h appears anywhere in the list, not only first: for {"COM3", "-h"} it is
// true, while a longer word such as "--helpful" does not count.
bool AsksForHelp(const Arguments &args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string &arg) { return arg == "--help" || arg == "-h"; });
}

// Always writes the problem to standard error and returns kExitUsage; standard output gets a JSON
// object as well only when --json was on the command line.
int UsageError(const std::string &problem) {
    // The problem quotes arguments as given: escaped for the terminal here, and in JSON as
    // they were (JSON escapes them itself).
    std::cerr << "pelmora-cli: " << EscapeOutsideTextForPeople(problem)
              << "\nTry 'pelmora-cli --help'.\n";
    // main sets this from the whole argument list before Run, so even an unknown or missing
    // command answers in JSON when --json is anywhere in it.
    if (UsageErrorsInJson()) {
        PrintJson(Json{{"outcome", OutcomeName(Outcome::UsageError)}, {"message", problem}});
    }
    return kExitUsage;
}

namespace {

// Picks the command from the first argument and hands every later one to its handler; identify,
// reset, mem and scan also get the ports that main keeps for the whole run.
int Run(const Arguments &args, RunPorts &ports) {
    if (args.empty()) {
        return UsageError("no command given");
    }
    const std::string &command = args.front();
    const Arguments rest(args.begin() + 1, args.end());
    // Help is matched only as the first word here: "reset --help" reaches RunResetCommand with
    // "--help" in rest.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kCommandsHelp << PortsHelp() << kExitStatusHelp;
        FlushStandardOutput();
        return kExitSuccess;
    }
    if (command == "--version") {
        // --version, like the help, is recognized only as the first argument.
        std::cout << "pelmora-cli " << pelmora::kVersion << '\n';
        return kExitSuccess;
    }
    if (command == "list") {
        return RunListCommand(rest);
    }
    if (command == "identify") {
        return RunIdentifyCommand(rest, ports);
    }
    if (command == "reset") {
        return RunResetCommand(rest, ports);
    }
    if (command == "mem") {
        return RunMemCommand(rest, ports);
    }
    if (command == "scan") {
        return RunScanCommand(rest, ports);
    }
    if (command == "history") {
        return RunHistoryCommand(rest);
    }
    // Anything else given first, an option included, is an unknown command: "--json list" gives
    // "unknown command '--json'", and, since --json is present, the JSON object too.
    return UsageError("unknown command '" + command + "'");
}

} // namespace

} // namespace pelmora::cli

int main(int argc, char **argv) {
    using namespace pelmora::cli;
    // Comes first, before anything can open a descriptor, so that on POSIX a standard stream the
    // caller closed is filled before a port could take its number.
    HoldStandardStreams();
    EndLikeAFailureOnSignals();
    // On POSIX the question sets LC_CTYPE from the environment and then back to "C", so it is
    // asked once, before any command reads or writes text.
    pelmora::SetPeopleReadUtf8(PeopleReadUtf8Here());
    // argv[0], the program's name, is left out: args begins with the command.
    const Arguments args(argv + 1, argv + argc);
    // Only an argument that is exactly "--json" counts, in any place: "--json=1" does not.
    SetUsageErrorsInJson(std::find(args.begin(), args.end(), "--json") != args.end());
    // The ports object lives until main returns, across the one command that Run picks.
    RunPorts ports;
    const int status = FinishOutput(Run(args, ports));
    // A run that a signal stopped ends with the signal's status, also when the terminal that
    // went away took the report with it.
    if (const std::optional<Interruption> interruption = NotedInterruption()) {
        return interruption->exitStatus;
    }
    return status;
}
