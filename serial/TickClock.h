#pragma once

#include <cstdint>
#include <functional>

namespace pelmora {

// A 32-bit millisecond counter that wraps around, as the reply-line time limits expect.
using TickClock = std::function<std::uint32_t()>;

// Milliseconds of the system's monotonic clock, truncated to 32 bits.
std::uint32_t SystemTickCount();

} // namespace pelmora
