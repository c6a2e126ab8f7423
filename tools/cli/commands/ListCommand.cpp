/*
 * Carries out list. It reads the port map from the environment and prints each present port as a
 * tab-separated line, or gathers the ports into JSON. It then names on standard error the
 * ports-file entries shadowed by local devices and the skipped lines. Those standard-error notes
 * are written in both modes; with --json they are also gathered into the single object printed at
 * the end. The exit status is 0 whether or not any port was found.
 */
#include "tools/cli/commands/Commands.h"

#include "serial/ports/PortMap.h"
#include "text/OutsideText.h"
#include "tools/cli/arguments/OptionTable.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/NoPortsReport.h"
#include "tools/cli/reports/Outcome.h"

#include <filesystem>
#include <iostream>

namespace pelmora::cli {

namespace {

constexpr const char *kListHelp = R"(Usage: pelmora-cli list [--json]

Prints one line per serial port present: COM<n>, a tab, the device path (or the
URL of a network port from a ports file), a tab, the description, and for a
port with a USB device behind it a tab and "USB VID:PID" with the USB fields
that the description does not already say (serial number, by-id link, on
Windows the hardware ID and device instance ID). With no port
present it prints "No serial ports found." on standard error, and why when
PELMORA_DEVICE_DIR names a folder that is not there; the exit status is 0 all
the same. Lines of the ports files that were skipped, entries whose number a
local device has too ("shadowed": that number is claimed twice, and commands
refuse it), and a file that PELMORA_PORTS_FILE names but that can't be read
are named on standard error by file and line. Exit status 2: wrong usage; 4:
the list could not be written.

  --json  print one JSON object instead: {"outcome": "listed", "ports":
          [{"port": "COM7", "device": ..., "description": ..., "usb": {
          "vendor_id": "0403", "product_id": "6001", "manufacturer": ...,
          "product": ..., "serial_number": ..., "by_id": ..., "hardware_id":
          ..., "instance_id": ...}}, ...] ("usb" only for a USB device; a field
          the system does not give is null),
          "shadowed": [{"port": "COM7", "url": ..., "file": ..., "line": 3},
          ...], "skipped": [{"file": ..., "line": 5, "reason": ...}, ...]}
          (line 0: the file as a whole)
)";

// "FILE:LINE: " before a note about a line of a ports file, as compilers name a place.
std::string Place(const std::filesystem::path &file, int line) {
    return EscapeOutsideTextForPeople(PathText(file)) +
           (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// Names on standard error the entries whose number a local device keeps; their JSON.
Json ListShadowedEntries(const PortMap &map) {
    // The address printed is whatever map.Address returns for the shared number, which the message
    // names as the local device that keeps it.
    Json shadowed = Json::array();
    for (const ShadowedEntry &shadow : map.Shadowed()) {
        const PortsFileEntry &entry = shadow.entry;
        std::cerr << Place(shadow.file, entry.line) << PortName(entry.number) << ' ' << entry.url
                  << " is shadowed: the local device "
                  << EscapeOutsideTextForPeople(map.Address(entry.number)) << " keeps the number\n";
        shadowed.push_back(Json{{"port", PortName(entry.number)},
                                {"url", entry.url},
                                {"file", PathText(shadow.file)},
                                {"line", entry.line}});
    }
    return shadowed;
}

// Names on standard error the lines of the ports files that were skipped; their JSON.
Json ListSkippedLines(const PortMap &map) {
    Json skipped = Json::array();
    for (const PortsFileContents &file : map.Files()) {
        for (const PortsFileProblem &problem : file.parsed.problems) {
            const bool wholeFile = problem.line == 0;
            std::cerr << Place(file.path, problem.line) << problem.reason
                      << (wholeFile ? "\n" : "; line skipped\n");
            skipped.push_back(Json{
                {"file", PathText(file.path)}, {"line", problem.line}, {"reason", problem.reason}});
        }
    }
    return skipped;
}

} // namespace

int RunListCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << kListHelp;
        return kExitSuccess;
    }
    bool json = false;
    // Every operand is returned as a problem, so any operand at all makes ReadArguments fail.
    const auto takeNoOperand = [](const std::string &arg) {
        return std::optional<std::string>(arg);
    };
    // What ReadArguments said is discarded: any failure, an operand or an unknown option, gets
    // this one message.
    if (ReadArguments(args, {FlagOption("--json", json)}, takeNoOperand)) {
        return UsageError("list takes no argument but --json");
    }
    // Read straight from the environment, since list is not given a run's ports.
    const PortMap map = PortMap::FromEnvironment();
    Json ports = Json::array();
    // Every number from kFirstPortNumber to kLastPortNumber is tried in turn, so the output comes
    // in port-number order.
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (!map.IsPresent(n)) {
            continue;
        }
        // The JSON entry is built even without --json, so ports.empty() below also serves as the
        // test for no port present.
        ports.push_back(PortJson(map, n));
        if (!json) {
            // The folder may name its links anything: shown escaped, like all outside text.
            const std::string description = map.Description(n);
            std::cout << PortName(n) << '\t' << EscapeOutsideTextForPeople(map.Address(n)) << '\t'
                      << EscapeOutsideTextForPeople(description);
            // The USB field appears only for a port with a USB identity. The description is passed
            // along so that UsbIdentityText can leave out what the description already says.
            if (const std::optional<UsbIdentity> usb = map.Usb(n)) {
                std::cout << '\t' << EscapeOutsideTextForPeople(UsbIdentityText(*usb, description));
            }
            std::cout << '\n';
        }
    }
    // With no port present, ReportNoPorts explains on standard error, and the exit status still
    // stays 0.
    if (ports.empty()) {
        ReportNoPorts(map.Names());
    }
    // Both are called in either mode, so their notes reach standard error with or without --json.
    Json shadowed = ListShadowedEntries(map);
    Json skipped = ListSkippedLines(map);
    // With --json, the ports, the shadowed entries and the skipped lines go out together as one
    // object after all the notes.
    if (json) {
        PrintJson(Json{{"outcome", OutcomeName(Outcome::Listed)},
                       {"ports", std::move(ports)},
                       {"shadowed", std::move(shadowed)},
                       {"skipped", std::move(skipped)}});
    }
    return kExitSuccess;
}

} // namespace pelmora::cli
