#pragma once

#include "serial/SerialBackend.h"
#include "serial/TickClock.h"
#include "serial/network/NetworkPort.h"

#include <cstdint>
#include <memory>

namespace pelmora::test {

// A tick counter of the test's own for network ports over real TCP: its ticks pass only while a
// port waits on its server, so the bounds of an open or a read are counted exactly and at once.
// A wait really waits on the socket, for at most a short grace of real time: bytes or the end of
// the stream that come within it let one tick pass, and a wait that sees none lets all its
// ticks pass. Connects and sends take no ticks.
class TestNetworkClock {
public:
    explicit TestNetworkClock(std::uint32_t start = 0) : m_start(start), m_tick(start) {}
    TestNetworkClock(const TestNetworkClock &) = delete;
    TestNetworkClock &operator=(const TestNetworkClock &) = delete;

    // The clock to give the port; it refers to this object.
    TickClock Clock();
    // The network ports on this clock, over TCP.
    std::unique_ptr<SerialBackend> Backend();
    // The ticks that have passed since the start.
    std::uint32_t Elapsed() const { return m_tick - m_start; }

private:
    friend class ClockedStream;

    std::uint32_t m_start;
    std::uint32_t m_tick;
};

} // namespace pelmora::test
