/*
 * Prints the no-ports message, and when PELMORA_DEVICE_DIR is set but is not a folder, one more
 * line saying whether the path is something else or does not exist.
 */
#include "tools/cli/reports/NoPortsReport.h"

#include "text/OutsideText.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace pelmora::cli {

namespace {

// Why a PELMORA_DEVICE_DIR can hold no port, or nothing when it can.
std::optional<std::string> DeviceDirProblem(const PortNames &names) {
    if (!names.Roots().deviceDir) {
        return std::nullopt;
    }
    const std::string &dir = *names.Roots().deviceDir;
    // The error_code overloads keep filesystem errors from throwing: a path that can't be examined
    // counts as no folder, and if exists fails as well, it is reported as missing.
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) {
        return std::nullopt;
    }
    return "PELMORA_DEVICE_DIR is " + EscapeOutsideTextForPeople(dir) + ", " +
           (std::filesystem::exists(dir, error) ? "which is not a folder."
                                                : "a folder that does not exist.");
}

} // namespace

void ReportNoPorts(const PortNames &names) {
    std::cerr << "No serial ports found.\n";
    if (const std::optional<std::string> problem = DeviceDirProblem(names)) {
        std::cerr << *problem << '\n';
    }
}

} // namespace pelmora::cli
