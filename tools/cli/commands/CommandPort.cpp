/*
 * Carries out the common start of identify, reset and mem: help, argument parsing and attaching
 * the trace, then settling the port number. Settling either resolves "auto" by scanning every
 * present port for exactly one instrument, or refuses the system console unless allowed. Each
 * refusal is told on standard error, and with --json also as one JSON object, and its exit status
 * stops the command. An empty result lets the command go on, with request.port holding a real
 * number.
 */
#include "tools/cli/commands/CommandPort.h"

#include "instrument/ResetMessages.h"
#include "text/OutsideText.h"
#include "tools/cli/arguments/PortArgument.h"
#include "tools/cli/commands/Commands.h"
#include "tools/cli/commands/PortScan.h"
#include "tools/cli/platform/SystemConsole.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/NoPortsReport.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/ScanReport.h"

#include <algorithm>
#include <iostream>

namespace pelmora::cli {

namespace {

// One object for an auto that settled on no port: "port" is null, and every scan that was made is
// listed.
void PrintScanJson(Outcome outcome, const std::vector<PortScan> &scans) {
    Json ports = Json::array();
    for (const PortScan &scan : scans) {
        ports.push_back(ScanJson(scan));
    }
    PrintJson(
        Json{{"port", nullptr}, {"outcome", OutcomeName(outcome)}, {"ports", std::move(ports)}});
}

// Refuses "auto" while a number is claimed twice: the instrument could be behind either claim,
// so nothing is asked. The exit status, or nothing when no number is.
std::optional<int> RefuseAutoOnNumbersClaimedTwice(const PortMap &ports,
                                                   const std::vector<int> &present, bool json) {
    // Each present number that is claimed twice gets its own line on standard error and its own
    // JSON entry. The advice on what to do is printed once, after all of them.
    Json claims = Json::array();
    for (const int n : present) {
        const std::string claim = ports.ClaimedTwiceText(n);
        if (!claim.empty()) {
            std::cerr << "pelmora-cli: auto: " << EscapeOutsideTextForPeople(claim) << ".\n";
            claims.push_back(Json{{"port", PortName(n)}, {"error", claim}});
        }
    }
    if (claims.empty()) {
        return std::nullopt;
    }
    std::cerr << "Nothing was asked: name the port to use (its device path or its URL) instead of "
              << kAutoPortArgument
              << ", or give that line of the ports file a number that no device has.\n";
    if (json) {
        PrintJson(Json{{"port", nullptr},
                       {"outcome", OutcomeName(Outcome::ClaimedTwice)},
                       {"ports", std::move(claims)}});
    }
    // This is wrong usage rather than a failure, because naming the port resolves it.
    return kExitUsage;
}

// The port of the one instrument that a scan of every port finds, or the exit status.
std::optional<int> FindTheInstrument(const PortMap &ports, const CComPort::PortResolver &resolve,
                                     int &port, bool json) {
    // The claimed-twice check runs before any scan, so nothing is asked when auto is refused.
    const std::vector<int> present = PresentPorts(ports);
    if (const std::optional<int> refused = RefuseAutoOnNumbersClaimedTwice(ports, present, json)) {
        return refused;
    }
    // Every present port is asked, kDefaultScanJobs at a time, as scan does without --jobs.
    const std::vector<PortScan> scans = ScanPorts(ports, resolve, present, kDefaultScanJobs, false);
    // These pointers into scans stay valid because scans is not changed after this point.
    std::vector<const PortScan *> found;
    for (const PortScan &scan : scans) {
        if (FoundInstrument(scan)) {
            found.push_back(&scan);
        }
    }
    // Only a single find writes port. With any other count, port stays kAutoPort and an exit
    // status is returned instead.
    if (found.size() == 1) {
        port = found.front()->port;
        std::cerr << "pelmora-cli: auto: the instrument is on " << PortName(port) << " ("
                  << EscapeOutsideTextForPeople(found.front()->device) << ").\n";
        return std::nullopt;
    }
    if (scans.empty()) {
        // With no port to ask, advice about baud rates would mislead.
        std::cerr << "pelmora-cli: auto: there is no port to ask.\n";
        ReportNoPorts(ports.Names());
        if (json) {
            PrintScanJson(Outcome::NoPort, scans);
        }
        return kExitFailure;
    }
    // No instrument found is a failure (exit 1). Several found is wrong usage (exit 2), since
    // naming the port settles it.
    if (found.empty()) {
        std::cerr << reset_messages::kNotFound << '\n';
        for (const PortScan &scan : scans) {
            std::cerr << ScanLine(scan) << '\n';
        }
    } else {
        // Nothing is reset on a guess.
        std::cerr << "pelmora-cli: auto found " << found.size()
                  << " instruments; name the port of the one to use instead of auto:\n";
        for (const PortScan *scan : found) {
            std::cerr << ScanLine(*scan) << '\n';
        }
    }
    if (json) {
        PrintScanJson(found.empty() ? Outcome::NotFound : Outcome::SeveralFound, scans);
    }
    return found.empty() ? kExitFailure : kExitUsage;
}

std::optional<int> SettleCommandPort(const PortMap &ports, const CComPort::PortResolver &resolve,
                                     int &port, bool allowConsole, bool json) {
    // Auto is settled by a scan and returns straight away, so a port found that way is not checked
    // against the system console here.
    if (port == kAutoPort) {
        return FindTheInstrument(ports, resolve, port, json);
    }
    const PortNames &names = ports.Names();
    if (allowConsole || !IsSystemConsolePort(names, port)) {
        return std::nullopt;
    }
    std::cerr << "pelmora-cli: " << ConsoleRefusal(names, port) << '\n';
    if (json) {
        // The JSON takes the shape of a connection report, filled with an empty OpenError and
        // ConnectResult because the port was never opened.
        Json object = PortJson(ports, port);
        AddConnection(object, OpenError(), names.DevicePath(port), ConnectResult());
        object["outcome"] = OutcomeName(Outcome::SystemConsole);
        object["error"] = ConsoleRefusal(names, port);
        PrintJson(object);
    }
    return kExitFailure;
}

} // namespace

std::optional<int> StartPortCommand(const PortCommandStart &start, TraceWriter &trace,
                                    CComPort &port) {
    // Help is checked on the raw arguments before anything else, so --help wins even alongside
    // arguments that would be wrong usage.
    if (AsksForHelp(start.args)) {
        std::cout << start.help;
        return kExitSuccess;
    }
    // A copy, so the console option can be taken out before parse sees the rest while start.args
    // stays whole.
    Arguments rest = start.args;
    const bool allowConsole = TakeAllowConsoleOption(rest);
    // One map is read here and serves both parsing and settling, so both see the same ports.
    PortMap ports = start.ports.Map();
    if (const std::optional<std::string> problem = start.parse(rest, ports)) {
        return UsageError(*problem);
    }
    const OutputOptions &output = start.request.output;
    // A trace target that cannot be used is wrong usage too, so it is caught before auto opens any
    // port.
    if (const std::optional<std::string> problem = trace.Attach(port, output.trace)) {
        return UsageError(*problem);
    }
    // Every usage check is done: only now may "auto" ask the ports.
    return SettleCommandPort(ports, start.ports.Resolver(), start.request.port, allowConsole,
                             output.json);
}

} // namespace pelmora::cli
