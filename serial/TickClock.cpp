#include "serial/TickClock.h"

#include <chrono>
#include <thread>

namespace pelmora {

std::uint32_t SystemTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void WaitSystemTicks(std::uint32_t ticks) {
    // The counter counts whole milliseconds of the steady clock, so the tick `ticks` ahead
    // begins that many milliseconds after the start of the current one.
    using namespace std::chrono;
    std::this_thread::sleep_until(floor<milliseconds>(steady_clock::now()) + milliseconds(ticks));
}

TickClock SystemTickClock() {
    return {SystemTickCount, WaitSystemTicks};
}

} // namespace pelmora
