// The connection under both kinds of network port. What it takes in at one time is bounded,
// so that a server that never stops sending cannot hold a wait past its deadline, and so is
// what waits for the reader.
#include "serial/network/NetworkLink.h"

#include "serial/network/NetworkBounds.h"
#include "text/AsciiText.h"
#include "text/TraceText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace pelmora {

using network_bounds::kReceiveBytes;

NetworkLink::NetworkLink(std::unique_ptr<ByteStream> stream, TickClock clock, DeviceEventSink sink)
    : m_stream(std::move(stream)), m_clock(std::move(clock)), m_sink(std::move(sink)) {}

NetworkLink::~NetworkLink() {
    // m_lost tells a close by the server apart from one made here.
    Event(m_lost ? "connection closed by the server" : "connection closed");
}

IoStatus NetworkLink::Send(std::string_view bytes, const TickDeadline &deadline) {
    if (m_lost) {
        return IoStatus::Lost;
    }
    const IoStatus status = m_stream->Send(bytes, deadline);
    // After a lost send, every later send returns Lost without touching the stream.
    if (status == IoStatus::Lost) {
        m_lost = true;
    }
    return status;
}

void NetworkLink::WaitReadable(const TickDeadline &deadline) {
    m_stream->WaitReadable(deadline);
}

void NetworkLink::Receive(const std::function<void(std::string_view)> &take) {
    std::array<char, kReceiveBytes> raw{};
    // The budget caps one call at kReceiveBytes, however fast the server sends.
    std::size_t budget = kReceiveBytes;
    while (!m_endOfStream && budget > 0) {
        const std::size_t room =
            std::min(budget, kReceiveBytes - std::min(kReceiveBytes, Pending()));
        if (room == 0) {
            return;
        }
        const ReadResult got = m_stream->Receive(raw.data(), static_cast<int>(room));
        // A lost stream ends reception for good, because m_endOfStream stops every later loop.
        if (got.status == IoStatus::Lost) {
            m_endOfStream = true;
            m_lost = true;
            return;
        }
        // Nothing available, or a non-Done status, ends this call without marking the link lost.
        if (got.status != IoStatus::Done || got.count <= 0) {
            return;
        }
        budget -= std::min(budget, static_cast<std::size_t>(got.count));
        m_heardAnything = true;
        take(std::string_view(raw.data(), static_cast<std::size_t>(got.count)));
    }
}

std::size_t NetworkLink::Take(char *buffer, std::size_t maxCount) {
    const std::size_t count = std::min(Pending(), maxCount);
    std::memcpy(buffer, m_received.data() + m_begin, count);
    m_begin += count;
    if (m_begin == m_received.size()) {
        // Once everything is taken the buffer is emptied, so m_received does not grow with
        // consumed bytes.
        Clear();
    }
    return count;
}

void NetworkLink::Clear() {
    m_received.clear();
    m_begin = 0;
}

TickDeadline NetworkLink::Deadline(std::uint32_t ticks) const {
    return TickDeadline(m_clock.now, ticks);
}

TickDeadline NetworkLink::Until(std::chrono::steady_clock::time_point until) const {
    using namespace std::chrono;
    // Rounding up means a moment 0.4 ms away becomes 1 tick instead of a deadline already passed.
    const auto ms = ceil<milliseconds>(until - steady_clock::now()).count();
    // Past moments clamp to 0 ticks, and very distant ones to the int32 maximum.
    return Deadline(static_cast<std::uint32_t>(
        std::clamp<long long>(ms, 0, std::numeric_limits<std::int32_t>::max())));
}

void NetworkLink::Event(const std::string &text) const {
    if (m_sink) {
        m_sink("Network: " + text + ".\r\n");
    }
}

namespace {} // namespace

OpenError LostLinkError(const std::string &when, std::string_view serverText) {
    const std::string said = EscapeForTrace(serverText);
    // "in use" is matched regardless of case and wins over any other reading of the text.
    if (ContainsIgnoringAsciiCase(serverText, "in use")) {
        return {OpenErrorKind::InUseAtServer, 0, "the server said \"" + said + "\""};
    }
    if (serverText.empty()) {
        return {OpenErrorKind::LinkLost, 0, when};
    }
    return {OpenErrorKind::LinkLost, 0, when + ", after saying \"" + said + "\""};
}

} // namespace pelmora
