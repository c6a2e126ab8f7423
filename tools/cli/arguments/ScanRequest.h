#pragma once

#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/Arguments.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora::cli {

// How many ports a scan asks at once unless told otherwise, and at most.
inline constexpr int kDefaultScanJobs = 16;
inline constexpr int kMaxScanJobs = 64;

// One "pelmora-cli scan" as given on the command line.
struct ScanRequest {
    std::vector<int> ports; // the ports named, in port-number order; none: every port present
    int jobs = kDefaultScanJobs;
    bool json = false;
    bool allowConsole = false;
};

// Reads the arguments after "scan"; `ports` says which device paths and URLs stand for ports.
// On wrong usage returns what is wrong. Does no I/O.
std::optional<std::string> ParseScanRequest(Arguments args, PortMap &ports, ScanRequest &request);

} // namespace pelmora::cli
