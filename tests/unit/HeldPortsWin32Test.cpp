#include "serial/local/HeldPortsWin32.h"
#include "serial/local/HeldPorts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != FALSE;
}

// A scan at its widest holds one port per worker; Ctrl-C must give every one of them back.
TEST(HeldPortsWin32, EveryPortOfTheWidestScanIsClosedForExit) {
    std::vector<HANDLE> ports;
    for (std::size_t i = 0; i < pelmora::kMaxHeldPorts; ++i) {
        const HANDLE port = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(port, nullptr);
        pelmora::HoldPort(port);
        ports.push_back(port);
    }

    pelmora::ReleaseHeldPortsForExit();

    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_FALSE(IsOpen(ports[i])) << "port " << i + 1 << " of " << ports.size();
        // Taken by the release: its owner must not close it again.
        EXPECT_FALSE(pelmora::ForgetPort(ports[i]));
    }
}

} // namespace
