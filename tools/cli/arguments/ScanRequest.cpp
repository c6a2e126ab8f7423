/*
 * Parses the scan command line: --allow-console, --json, --jobs N and any number of port operands.
 * The operands are collected, then sorted and deduplicated into the request. An empty list is left
 * as it is, standing for every present port.
 */
#include "tools/cli/arguments/ScanRequest.h"

#include "tools/cli/arguments/OptionTable.h"
#include "tools/cli/arguments/PortArgument.h"

#include <algorithm>
#include <charconv>

namespace pelmora::cli {

namespace {

// Accepts only a whole decimal number from 1 to kMaxScanJobs. For example, "8" passes, while "8x"
// fails because parsing stops before the end. "0" and "65" are out of range.
std::optional<std::string> ParseJobs(const std::string &text, int &jobs) {
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (error != std::errc() || stop != end || jobs < 1 || jobs > kMaxScanJobs) {
        return "--jobs takes a number from 1 to " + std::to_string(kMaxScanJobs);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ParseScanRequest(Arguments args, PortMap &ports, ScanRequest &request) {
    // args is a by-value copy, so taking --allow-console out of it leaves the caller's arguments
    // untouched, and ReadArguments never sees the option.
    request.allowConsole = TakeAllowConsoleOption(args);
    const OptionTable options{
        FlagOption("--json", request.json),
        {"--jobs", OptionValue::Separate,
         [&request](const std::optional<std::string> &value) -> std::optional<std::string> {
             if (!value) {
                 return "--jobs takes a number";
             }
             return ParseJobs(*value, request.jobs);
         }},
    };
    const auto takePort = [&](const std::string &arg) -> std::optional<std::string> {
        const std::optional<int> number = ParsePortArgument(arg, ports);
        // Auto is refused as a scan operand because leaving the list empty already asks every
        // port.
        if (!number || *number == kAutoPort) {
            return number ? "scan takes ports, not auto: with no port it asks every port"
                          : NotAPortProblem(arg, ports);
        }
        request.ports.push_back(*number);
        return std::nullopt;
    };
    if (auto problem = ReadArguments(args, options, takePort)) {
        return problem;
    }
    // Naming a port twice is harmless: operands 7 3 7 become [3, 7], so each port is scanned once
    // and in number order.
    std::sort(request.ports.begin(), request.ports.end());
    request.ports.erase(std::unique(request.ports.begin(), request.ports.end()),
                        request.ports.end());
    return std::nullopt;
}

} // namespace pelmora::cli
