#pragma once

#include "serial/TickClock.h"
#include "serial/network/NetworkPort.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace pelmora::fuzz {

// A network port's server played from a script, for driving the network device without a
// socket. Its bytes arrive in bursts at ticks of a fake clock, which moves only while the
// device waits (or while a send waits for a server that stopped reading), never past the
// wait's deadline, so a run is exact and instant. An endless stream, always ready however fast it
// is read, can follow from a tick on; the stream can end at a tick.
class FakeNetworkServer {
public:
    // Ticks count from `firstTick`, so that a run can cross the 32-bit wrap.
    explicit FakeNetworkServer(std::uint32_t firstTick) : m_firstTick(firstTick) {}

    // Bytes that arrive `at` ticks after the start; bursts are added in the order of `at`.
    void AddBurst(std::uint64_t at, std::string bytes);
    // From `at` on, `pattern` again and again, as much as is read.
    void StreamEndlessly(std::uint64_t at, std::string pattern);
    // The server closes the connection at this tick.
    void CloseAt(std::uint64_t at) { m_closeAt = at; }
    // The server reads this many bytes and then no more: later sends wait until their deadline.
    void StopReadingAfter(std::size_t bytes) { m_readLimit = bytes; }
    // The connect takes this many ticks; it fails when they run past its deadline or when
    // `fails`.
    void ConnectTakes(std::uint32_t ticks, bool fails) {
        m_connectTicks = ticks;
        m_connectFails = fails;
    }

    // The clock of the device: `now` reads this server's ticks.
    TickClock Clock();
    // A connector that hands the device a stream to this server.
    NetworkConnector Connector();

    std::uint64_t Elapsed() const { return m_elapsed; }
    // The bytes taken from the stream since the last wait of the device.
    std::size_t ReceivedSinceWait() const { return m_receivedSinceWait; }
    // Marks the start of a call of the device: what it takes in is counted from here.
    void StartCall() { m_receivedSinceWait = 0; }

private:
    friend class FakeStream;

    bool Closed() const { return m_closeAt && m_elapsed >= *m_closeAt; }
    bool Endless() const { return m_endlessAt && m_elapsed >= *m_endlessAt; }
    // Lets up to `ticks` ticks pass; stops early at the next arrival or the close.
    void Wait(std::uint64_t ticks);
    void Advance(std::uint64_t ticks);
    void DeliverArrived();

    std::uint32_t m_firstTick;
    std::uint64_t m_elapsed = 0;
    struct Burst {
        std::uint64_t at;
        std::string bytes;
    };
    std::deque<Burst> m_bursts;
    std::string m_queue; // arrived; read up to m_queueRead
    std::size_t m_queueRead = 0;
    std::optional<std::uint64_t> m_endlessAt;
    std::string m_pattern;
    std::size_t m_patternAt = 0;
    std::optional<std::uint64_t> m_closeAt;
    std::optional<std::size_t> m_readLimit;
    std::size_t m_taken = 0; // bytes the server has read
    std::uint32_t m_connectTicks = 0;
    bool m_connectFails = false;
    std::size_t m_receivedSinceWait = 0;
};

} // namespace pelmora::fuzz
