/*
 * Runs the scan command: asks the ports that list shows, or the ports named, for an instrument,
 * several at once, and prints one line or JSON entry per port. The map is read once and passed to
 * ScanPorts with the run's resolver. FoundInstrument over the results decides both the outcome and
 * the exit status.
 */
#include "tools/cli/commands/Commands.h"

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/ScanRequest.h"
#include "tools/cli/commands/PortHelp.h"
#include "tools/cli/commands/PortScan.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/NoPortsReport.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/ScanReport.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace pelmora::cli {

namespace {

// The PORT line starts at column 19, where the option descriptions start ("  --jobs=N" is 10
// columns plus 9 spaces).
const std::string kScanHelp =
    R"(Usage: pelmora-cli scan [PORT...] [--jobs=N] [--json] [--allow-console]

Looks for the instrument on every port that 'pelmora-cli list' shows, or on the
PORTs named, all at once: on each port a wake-up line, TERMINAL OFF, what it
says read and discarded, then *IDN?; at 38400 baud, then at 9600. A scan thus
sends *IDN? to every port it asks, whatever device is there; it sends nothing
after *IDN? and nothing that resets or writes.

It prints one line per port, in port-number order: COM<n>, a tab, the device
path, a tab, then "38400 baud: <identity>" for a Tamrik or Orvandell
instrument, or what was heard there, or why the port could not be opened.

It never asks the system console, nor a port that another program holds (in
use, or marked by a live lock file), nor a number that a local device and a
ports file both claim: those are reported and left alone.

)" + PortOperandHelp(19) +
    R"(  --jobs=N         ask at most N ports at once (1-64, default 16)
  --json           print one JSON object instead: {"outcome": "found" or
                   "not-found", "ports": [...]}, each port with the members
                   of identify --json
  --allow-console  ask the system console too, when it is among the PORTs
                   named

Exit status: 0 at least one Tamrik or Orvandell instrument answered; 1 none
did; 2 wrong usage (nothing was opened).
)";

} // namespace

int RunScanCommand(const Arguments &args, RunPorts &runPorts) {
    // Help is answered before the map is read or anything is parsed.
    if (AsksForHelp(args)) {
        std::cout << kScanHelp;
        return kExitSuccess;
    }
    PortMap map = runPorts.Map();
    ScanRequest request;
    if (const std::optional<std::string> problem = ParseScanRequest(args, map, request)) {
        return UsageError(*problem);
    }
    // The console is asked only when the user names it and says they mean it.
    const bool named = !request.ports.empty();
    // When no ports are named, the map's present ports are scanned, and the console flag passed on
    // is then always false.
    const std::vector<int> ports = named ? request.ports : PresentPorts(map);
    const std::vector<PortScan> scans =
        ScanPorts(map, runPorts.Resolver(), ports, request.jobs, named && request.allowConsole);
    // One accepted instrument on any port is enough for found.
    const bool found = std::any_of(scans.begin(), scans.end(), FoundInstrument);
    if (request.json) {
        Json list = Json::array();
        for (const PortScan &scan : scans) {
            list.push_back(ScanJson(scan));
        }
        PrintJson(Json{{"outcome", OutcomeName(found ? Outcome::Found : Outcome::NotFound)},
                       {"ports", std::move(list)}});
    } else {
        for (const PortScan &scan : scans) {
            std::cout << ScanLine(scan) << '\n';
        }
    }
    // With no ports to scan, ReportNoPorts explains why, after the empty output.
    if (scans.empty()) {
        ReportNoPorts(map.Names());
    }
    return found ? kExitSuccess : kExitFailure;
}

} // namespace pelmora::cli
