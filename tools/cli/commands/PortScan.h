#pragma once

#include "instrument/InstrumentConnection.h"
#include "serial/ComPort.h"
#include "serial/OpenError.h"
#include "serial/local/HeldPorts.h"
#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/ScanRequest.h"

#include <string>
#include <vector>

namespace pelmora::cli {

// Each worker holds one port: a stopped scan gives every one of them back.
static_assert(kMaxScanJobs <= kMaxHeldPorts, "a scan may hold more ports than are given back");

// What one port of a scan gave: the connection phase's result, or why it was not asked.
struct PortScan {
    int port = 0;
    std::string device;
    std::string description;
    bool systemConsole = false; // left alone: the machine's active console
    std::string claimedTwice;   // left alone: PortMap::ClaimedTwiceText, when so
    ConnectResult result;       // when asked
    OpenError openError;        // why an open failed, when one did
    std::string openedPath;     // the device path the open tried
};

// True when the scan found an accepted instrument on the port.
bool FoundInstrument(const PortScan &scan);

// The ports that 'list' shows, in port-number order: the local devices present and the ports
// files' network ports that no local device shadows.
std::vector<int> PresentPorts(const PortMap &map);

// Runs the connection phase on every port, at most `jobs` ports at a time, each on a port
// object of its own that opens what `resolve` says; the console is left alone unless `askConsole`,
// and so is a number that a local device and a ports file both claim. The results come in the order
// of `ports`, whatever order the ports answer in.
std::vector<PortScan> ScanPorts(const PortMap &map, const CComPort::PortResolver &resolve,
                                const std::vector<int> &ports, int jobs, bool askConsole);

} // namespace pelmora::cli
