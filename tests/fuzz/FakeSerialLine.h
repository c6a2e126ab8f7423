#pragma once

#include "serial/ComPort.h"
#include "serial/SerialBackend.h"
#include "serial/TickClock.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace pelmora::fuzz {

// A serial line played from a script, for driving CComPort without an OS. Bytes arrive in
// bursts at ticks of a fake clock, which moves only while the port waits, so a run is exact
// and instant. The device can go away at a tick or after a number of bytes read.
class FakeSerialLine {
public:
    // Ticks count from `firstTick`, so that a run can cross the 32-bit wrap.
    explicit FakeSerialLine(std::uint32_t firstTick = 0) : m_firstTick(firstTick) {}

    // Bytes that arrive `at` ticks after the start; bursts are added in the order of `at`.
    void AddBurst(std::uint64_t at, std::string bytes);
    // The device goes away at this tick after the start.
    void LoseAt(std::uint64_t at) { m_lostAt = at; }
    // The device goes away once this many bytes have been read from it.
    void LoseAfterBytes(std::size_t count) { m_lostAfterBytes = count; }

    // A port on this line, opened.
    std::unique_ptr<CComPort> OpenPort();

    // Ticks since the start.
    std::uint64_t Elapsed() const { return m_elapsed; }
    // What the port wrote.
    const std::string &Sent() const { return m_sent; }
    bool Lost() const;

private:
    friend class FakeSerialDevice;

    // Lets up to `ticks` ticks pass; stops early when a burst arrives.
    void Wait(std::uint64_t ticks, bool wakeOnInput);
    void DeliverArrived();
    // Aborts when the port keeps calling without end.
    void CountCall();

    std::uint32_t m_firstTick;
    std::uint64_t m_elapsed = 0;
    struct Burst {
        std::uint64_t at;
        std::string bytes;
    };
    std::deque<Burst> m_bursts;
    std::string m_queue; // arrived; read up to m_queueRead
    std::size_t m_queueRead = 0;
    std::size_t m_bytesRead = 0;
    std::optional<std::uint64_t> m_lostAt;
    std::optional<std::size_t> m_lostAfterBytes;
    std::string m_sent;
    std::uint64_t m_calls = 0;
};

} // namespace pelmora::fuzz
