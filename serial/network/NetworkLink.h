#pragma once

#include "serial/OpenError.h"
#include "serial/SerialBackend.h"
#include "serial/TickClock.h"
#include "serial/network/TcpSocket.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// How much of what a server said before the port was ready is kept to explain a failed open.
inline constexpr std::size_t kServerTextBytes = 80;

// One connection to a network port's server, whatever its kind: the stream, whether the server
// has gone, what came from it that the reader has not taken yet, the deadlines on the port's
// clock and the port's events.
class NetworkLink {
public:
    NetworkLink(std::unique_ptr<ByteStream> stream, TickClock clock, DeviceEventSink sink);
    // Says that the connection closed, and who closed it.
    ~NetworkLink();
    NetworkLink(const NetworkLink &) = delete;
    NetworkLink &operator=(const NetworkLink &) = delete;

    // True once the stream has ended or a send found the server gone.
    bool Lost() const { return m_lost; }
    // True once any byte at all has come from the server.
    bool HeardAnything() const { return m_heardAnything; }

    // Sends all of `bytes` by the deadline: Done, Failed when the time ran out, Lost when the
    // server has gone.
    IoStatus Send(std::string_view bytes, const TickDeadline &deadline);
    // Returns when bytes or the end of the stream have arrived, or at the deadline.
    void WaitReadable(const TickDeadline &deadline);
    // Takes in what has arrived, at most kReceiveBytes and no more than the reader's data has
    // room for, and hands it to `take` piece by piece; `take` adds at most a piece's size to
    // the reader's data.
    void Receive(const std::function<void(std::string_view)> &take);

    // The data for the reader, at most kReceiveBytes of it.
    std::size_t Pending() const { return m_received.size() - m_begin; }
    std::string_view Data() const { return std::string_view(m_received).substr(m_begin); }
    void Append(std::string_view data) { m_received.append(data); }
    // Moves up to maxCount bytes of the data to `buffer`; how many.
    std::size_t Take(char *buffer, std::size_t maxCount);
    void Clear();

    // A deadline `ticks` from now on the port's clock.
    TickDeadline Deadline(std::uint32_t ticks) const;
    // The caller's moment on the steady clock as a deadline on the port's clock, rounded up.
    TickDeadline Until(std::chrono::steady_clock::time_point until) const;
    // Reports one of the port's events: "Network: TEXT.\r\n".
    void Event(const std::string &text) const;

private:
    std::unique_ptr<ByteStream> m_stream;
    TickClock m_clock;
    DeviceEventSink m_sink;
    bool m_heardAnything = false;
    bool m_lost = false;
    // Set when the stream has ended; until then, a link lost to a failed send may still have
    // what the server said before it went waiting to be read.
    bool m_endOfStream = false;
    std::string m_received; // data for the reader: [m_begin, end)
    std::size_t m_begin = 0;
};

// Why an open failed when the connection went (`when`: "at once", "while ..."), from what the
// server said before it went: a server that serves another client says so, even after
// offering COM port control.
OpenError LostLinkError(const std::string &when, std::string_view serverText);

} // namespace pelmora
