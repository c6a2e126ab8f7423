#include "tools/cli/commands/PortScan.h"

#include "tools/cli/platform/SystemConsole.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace pelmora::cli {

namespace {

// The whole work on one port. It shares nothing with the other ports' work: its own port
// object (backend, clock, no trace) and its own result.
PortScan ScanOnePort(const PortMap &map, const CComPort::PortResolver &resolve, int n,
                     bool askConsole) {
    PortScan scan;
    scan.port = n;
    scan.device = map.Address(n);
    scan.description = map.Description(n);
    if (!askConsole && IsSystemConsolePort(map.Names(), n)) {
        scan.systemConsole = true;
        return scan;
    }
    scan.claimedTwice = map.ClaimedTwiceText(n);
    if (!scan.claimedTwice.empty()) {
        return scan;
    }
    CComPort port(MakePlatformSerialBackend(), SystemTickClock(), resolve);
    scan.result = ConnectToInstrument(port, n);
    port.Close();
    scan.openError = port.LastOpenError();
    scan.openedPath = port.LastDevicePath();
    return scan;
}

} // namespace

bool FoundInstrument(const PortScan &scan) {
    return !scan.systemConsole && scan.claimedTwice.empty() &&
           scan.result.status == ConnectStatus::Connected;
}

std::vector<int> PresentPorts(const PortMap &map) {
    std::vector<int> ports;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (map.IsPresent(n)) {
            ports.push_back(n);
        }
    }
    return ports;
}

std::vector<PortScan> ScanPorts(const PortMap &map, const CComPort::PortResolver &resolve,
                                const std::vector<int> &ports, int jobs, bool askConsole) {
    std::vector<PortScan> scans(ports.size());
    std::atomic<size_t> next{0};
    // Each worker takes the next port not yet taken; each result has its own slot.
    const auto work = [&] {
        for (size_t i = next++; i < ports.size(); i = next++) {
            scans[i] = ScanOnePort(map, resolve, ports[i], askConsole);
        }
    };
    const size_t workers = std::min(ports.size(), static_cast<size_t>(std::max(jobs, 1)));
    std::vector<std::thread> threads;
    for (size_t k = 0; k < workers; ++k) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break; // fewer at once, then: the threads there are take the rest
        }
    }
    if (threads.empty()) {
        work();
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    return scans;
}

} // namespace pelmora::cli
