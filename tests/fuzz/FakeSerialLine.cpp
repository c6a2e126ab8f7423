/*
 * Implements the scripted serial line behind CComPort: a device and backend that work directly on
 * the line's private state, plus a TickClock whose waits are the only thing that moves time.
 * Bursts wait in m_bursts until their tick, DeliverArrived moves them into m_queue, and Read takes
 * bytes from there, while writes collect in m_sent. Every device, clock and wait call goes through
 * CountCall, so a port that loops without end aborts.
 */
#include "tests/fuzz/FakeSerialLine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace pelmora::fuzz {

namespace {

// Far more calls than any line of the scripts needs: beyond them the port is looping.
constexpr std::uint64_t kMaxCalls = 50'000'000;

} // namespace

class FakeSerialDevice final : public SerialDevice {
public:
    explicit FakeSerialDevice(FakeSerialLine &line) : m_line(line) {}

    void Purge() override { m_line.CountCall(); }

    IoStatus WriteByte(unsigned char byte) override {
        m_line.CountCall();
        if (m_line.Lost()) {
            return IoStatus::Lost;
        }
        m_line.m_sent += static_cast<char>(byte);
        return IoStatus::Done;
    }

    ReadResult BytesWaiting() override {
        m_line.CountCall();
        m_line.DeliverArrived();
        if (m_line.Lost()) {
            return {IoStatus::Lost, 0};
        }
        std::size_t waiting = m_line.m_queue.size() - m_line.m_queueRead;
        // Caps what is reported at the loss point. For example, with a limit of 8, 5 bytes already
        // read and 10 unread, it reports 3. Lost() returned earlier once the limit was reached, so
        // the subtraction cannot wrap.
        if (m_line.m_lostAfterBytes) {
            waiting = std::min(waiting, *m_line.m_lostAfterBytes - m_line.m_bytesRead);
        }
        return {IoStatus::Done, static_cast<int>(waiting)};
    }

    ReadResult Read(char *buffer, int maxCount, int /*waitMs*/) override {
        m_line.CountCall();
        const ReadResult waiting = BytesWaiting();
        // A negative maxCount reads 0. Once the device is lost, waiting.count is 0, so nothing is
        // copied and Lost is returned.
        const int count = std::min(std::max(maxCount, 0), waiting.count);
        std::memcpy(buffer, m_line.m_queue.data() + m_line.m_queueRead,
                    static_cast<std::size_t>(count));
        m_line.m_queueRead += static_cast<std::size_t>(count);
        m_line.m_bytesRead += static_cast<std::size_t>(count);
        return {waiting.status, count};
    }

    // The port waits through the clock of its line, never on the steady clock.
    void WaitForInput(std::chrono::steady_clock::time_point) override { std::abort(); }

private:
    FakeSerialLine &m_line;
};

namespace {

class FakeSerialBackend final : public SerialBackend {
public:
    explicit FakeSerialBackend(FakeSerialLine &line) : m_line(line) {}

    std::unique_ptr<SerialDevice> Open(const std::string &, int, OpenError &) override {
        return std::make_unique<FakeSerialDevice>(m_line);
    }

private:
    FakeSerialLine &m_line;
};

} // namespace

void FakeSerialLine::AddBurst(std::uint64_t at, std::string bytes) {
    m_bursts.push_back({at, std::move(bytes)});
}

std::unique_ptr<CComPort> FakeSerialLine::OpenPort() {
    TickClock clock{
        [this] {
            // Reading the clock never advances it, so a port that polls without waiting reaches
            // kMaxCalls instead of spinning forever.
            CountCall();
            return static_cast<std::uint32_t>(m_firstTick + m_elapsed);
        },
        [this](std::uint32_t ticks) { Wait(ticks, false); },
        [this](SerialDevice &, std::uint32_t ticks) { Wait(ticks, true); },
    };
    auto port = std::make_unique<CComPort>(std::make_unique<FakeSerialBackend>(*this), clock);
    if (!port->Open("fake", 38400)) {
        std::abort();
    }
    return port;
}

bool FakeSerialLine::Lost() const {
    return (m_lostAt && m_elapsed >= *m_lostAt) ||
           (m_lostAfterBytes && m_bytesRead >= *m_lostAfterBytes);
}

void FakeSerialLine::Wait(std::uint64_t ticks, bool wakeOnInput) {
    CountCall();
    std::uint64_t until = m_elapsed + ticks;
    // A device wait wakes at the next burst or the loss, and a plain wait sleeps its full length.
    // With elapsed 10, ticks 50 and a burst at 25, the clock moves to 25.
    if (wakeOnInput && !m_bursts.empty()) {
        until = std::min(until, std::max(m_bursts.front().at, m_elapsed));
    }
    if (wakeOnInput && m_lostAt && *m_lostAt > m_elapsed) {
        until = std::min(until, *m_lostAt);
    }
    // Any nonzero wait moves at least one tick, even when a burst is already due, so that waiting
    // loops always progress.
    m_elapsed = std::max(until, m_elapsed + (ticks > 0 ? 1 : 0));
    DeliverArrived();
}

void FakeSerialLine::DeliverArrived() {
    // Relies on bursts being added in the order of their tick, so it stops at the first one still
    // ahead.
    while (!m_bursts.empty() && m_bursts.front().at <= m_elapsed) {
        m_queue += m_bursts.front().bytes;
        m_bursts.pop_front();
    }
}

void FakeSerialLine::CountCall() {
    if (++m_calls > kMaxCalls) {
        std::abort();
    }
}

} // namespace pelmora::fuzz
