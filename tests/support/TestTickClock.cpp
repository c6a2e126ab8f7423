#include "tests/support/TestTickClock.h"

#include "serial/SerialBackend.h"

#include <chrono>

namespace pelmora::test {

namespace {

// Long enough for a byte already written to a pseudo-terminal, or a simulator's reply, to
// arrive on a busy machine; a wait that sees no input costs this much real time.
constexpr std::chrono::milliseconds kGrace(300);

} // namespace

TickClock TestTickClock::Clock() {
    return {
        [this] { return m_tick; },
        [this](std::uint32_t ticks) { m_tick += ticks; },
        [this](SerialDevice &device, std::uint32_t ticks) {
            device.WaitForInput(std::chrono::steady_clock::now() + kGrace);
            const ReadResult waiting = device.BytesWaiting();
            const bool arrived = waiting.status != IoStatus::Done || waiting.count > 0;
            m_tick += arrived ? 1 : ticks;
        },
    };
}

} // namespace pelmora::test
