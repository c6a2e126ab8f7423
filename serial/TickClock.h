#pragma once

#include <cstdint>
#include <functional>

namespace pelmora {

class SerialDevice;

// A 32-bit millisecond counter that wraps around, as the reply-line time limits expect, and
// the ways to let its ticks pass, with or without an open device. All are replaceable, so
// that a test can drive the limits of ReadLine on a clock of its own.
struct TickClock {
    // The current tick.
    std::function<std::uint32_t()> now;
    // Returns once `ticks` more ticks have begun.
    std::function<void(std::uint32_t ticks)> waitTicks;
    // Returns once input arrives on the device, the device goes away, or `ticks` more ticks
    // have begun.
    std::function<void(SerialDevice &device, std::uint32_t ticks)> waitForInput;
};

// Milliseconds of the system's monotonic clock, truncated to 32 bits.
std::uint32_t SystemTickCount();

// Sleeps until the tick `ticks` ahead of the current one of SystemTickCount begins.
void WaitSystemTicks(std::uint32_t ticks);

// Waits on the device until input arrives, it goes away, or the tick `ticks` ahead of the
// current one of SystemTickCount begins.
void WaitSystemTicksForInput(SerialDevice &device, std::uint32_t ticks);

// SystemTickCount with WaitSystemTicks and WaitSystemTicksForInput.
TickClock SystemTickClock();

// A moment a number of ticks after the one it was made at, on a tick counter. What remains of
// it only shrinks as the counter moves, whatever happens meanwhile: an operation makes one at
// its start and gives each of its waits what is left of it. Spans up to 2^31 ticks, across the
// counter's wrap.
class TickDeadline {
public:
    TickDeadline(std::function<std::uint32_t()> now, std::uint32_t ticks);

    // Ticks left; 0 once the deadline has passed.
    std::uint32_t Left() const;
    bool Passed() const { return Left() == 0; }
    // A deadline `ticks` from now, or this one when it comes first: a step's own bound within
    // the operation's.
    TickDeadline Within(std::uint32_t ticks) const;

private:
    std::function<std::uint32_t()> m_now;
    std::uint32_t m_start;
    std::uint32_t m_ticks;
};

} // namespace pelmora
