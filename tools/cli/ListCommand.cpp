/*
 * Implements the list command. It walks every port number, keeps the ones PortNames finds present,
 * and prints each as a tab-separated line or, with --json, adds it to a JSON array printed at the
 * end. The array is filled even without --json, because whether it is empty decides if the no-port
 * notice is given. Port names are read from the environment once per run, so every port is judged
 * against the same device folder.
 */
#include "tools/cli/Commands.h"

#include "serial/OutsideText.h"
#include "serial/PortNames.h"
#include "tools/cli/JsonOutput.h"
#include "tools/cli/Outcome.h"
#include "tools/cli/OutputOptions.h"

#include <filesystem>
#include <iostream>

namespace pelmora::cli {

namespace {

constexpr const char *kListHelp = R"(Usage: pelmora-cli list [--json]

Prints one line per serial port present: COM<n>, a tab, the device path, a tab, the
description. With no port present it prints "No serial ports found." on standard error, and
why when PELMORA_DEVICE_DIR names a folder that is not there; the exit status is 0 all the
same. Exit status 2: wrong usage; 4: the list could not be written.

  --json  print one JSON object instead: {"outcome": "listed", "ports": [{"port": "COM7",
          "device": ..., "description": ...}, ...]}
)";

// Why a PELMORA_DEVICE_DIR can hold no port, or nothing when it can.
std::optional<std::string> DeviceDirProblem(const PortNames &names) {
    if (!names.Roots().deviceDir) {
        return std::nullopt;
    }
    const std::string &dir = *names.Roots().deviceDir;
    std::error_code error;
    // The error_code overloads do not throw. A path that cannot be examined counts as not a
    // folder, and exists then picks between the two wordings.
    if (std::filesystem::is_directory(dir, error)) {
        return std::nullopt;
    }
    return "PELMORA_DEVICE_DIR is " + EscapeOutsideTextForPeople(dir) + ", " +
           (std::filesystem::exists(dir, error) ? "which is not a folder."
                                                : "a folder that does not exist.");
}

} // namespace

int RunListCommand(const Arguments &args) {
    if (AsksForHelp(args)) {
        std::cout << kListHelp;
        return kExitSuccess;
    }
    OutputOptions output;
    for (const std::string &arg : args) {
        // TakeOutputOption may accept an argument that sets trace. List refuses it all the same,
        // since it sends nothing that could be traced.
        if (!TakeOutputOption(arg, output) || output.trace) {
            return UsageError("list takes no argument but --json");
        }
    }
    const PortNames names = PortNames::FromEnvironment();
    Json ports = Json::array();
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (!names.IsPresent(n)) {
            continue;
        }
        ports.push_back(PortJson(names, n));
        if (!output.json) {
            // The folder may name its links anything: shown escaped, like all outside text.
            std::cout << "COM" << n << '\t' << EscapeOutsideTextForPeople(names.DevicePath(n))
                      << '\t' << EscapeOutsideTextForPeople(names.Description(n)) << '\n';
        }
    }
    // The notice goes to standard error. With --json, standard output still gets an object whose
    // ports array is empty, and the exit status stays success.
    if (ports.empty()) {
        std::cerr << "No serial ports found.\n";
        if (const std::optional<std::string> problem = DeviceDirProblem(names)) {
            std::cerr << *problem << '\n';
        }
    }
    if (output.json) {
        PrintJson(Json{{"outcome", OutcomeName(Outcome::Listed)}, {"ports", std::move(ports)}});
    }
    return kExitSuccess;
}

} // namespace pelmora::cli
