#pragma once

#include "serial/TickClock.h"

#include <cstdint>

namespace pelmora::test {

// A tick counter of the test's own for a port on a real device: its ticks pass only while the
// port waits, so the time limits of the serial protocol are counted exactly and at once. A wait
// for input really waits on the device, for at most a short grace of real time: input that
// comes within it lets one tick pass, and a wait that sees none lets all its ticks pass.
class TestTickClock {
public:
    explicit TestTickClock(std::uint32_t start = 0) : m_start(start), m_tick(start) {}
    TestTickClock(const TestTickClock &) = delete;
    TestTickClock &operator=(const TestTickClock &) = delete;

    // The clock to give the port; it refers to this object.
    TickClock Clock();
    // The ticks that have passed since the start.
    std::uint32_t Elapsed() const { return m_tick - m_start; }

private:
    std::uint32_t m_start;
    std::uint32_t m_tick;
};

} // namespace pelmora::test
