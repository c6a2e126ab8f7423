#pragma once

#include <cstdint>
#include <functional>

namespace pelmora {

// A 32-bit millisecond counter that wraps around, as the reply-line time limits expect, and
// the way to let its ticks pass. Both are replaceable, so that a test can drive the limits
// of ReadLine on a clock of its own.
struct TickClock {
    // The current tick.
    std::function<std::uint32_t()> now;
    // Returns once `ticks` more ticks have begun.
    std::function<void(std::uint32_t ticks)> waitTicks;
};

// Milliseconds of the system's monotonic clock, truncated to 32 bits.
std::uint32_t SystemTickCount();

// Sleeps until the tick `ticks` ahead of the current one of SystemTickCount begins.
void WaitSystemTicks(std::uint32_t ticks);

// SystemTickCount with WaitSystemTicks.
TickClock SystemTickClock();

} // namespace pelmora
