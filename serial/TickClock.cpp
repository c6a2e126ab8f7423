#include "serial/TickClock.h"

#include "serial/SerialBackend.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pelmora {

std::uint32_t SystemTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

// The counter counts whole milliseconds of the steady clock, so the tick `ticks` ahead begins
// that many milliseconds after the start of the current one.
std::chrono::steady_clock::time_point StartOfTickAhead(std::uint32_t ticks) {
    using namespace std::chrono;
    return floor<milliseconds>(steady_clock::now()) + milliseconds(ticks);
}

} // namespace

void WaitSystemTicks(std::uint32_t ticks) {
    std::this_thread::sleep_until(StartOfTickAhead(ticks));
}

void WaitSystemTicksForInput(SerialDevice &device, std::uint32_t ticks) {
    device.WaitForInput(StartOfTickAhead(ticks));
}

TickClock SystemTickClock() {
    return {SystemTickCount, WaitSystemTicks, WaitSystemTicksForInput};
}

TickDeadline::TickDeadline(std::function<std::uint32_t()> now, std::uint32_t ticks)
    : m_now(std::move(now)), m_start(m_now()), m_ticks(ticks) {}

std::uint32_t TickDeadline::Left() const {
    const std::uint32_t elapsed = m_now() - m_start;
    return elapsed < m_ticks ? m_ticks - elapsed : 0;
}

TickDeadline TickDeadline::Within(std::uint32_t ticks) const {
    return TickDeadline(m_now, std::min(ticks, Left()));
}

} // namespace pelmora
