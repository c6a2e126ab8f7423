#include "tests/fuzz/FakeNetworkServer.h"

#include "tests/fuzz/Require.h"

#include <algorithm>
#include <cstring>

namespace pelmora::fuzz {

namespace {

// A wait on a stream that is ready at once still lets this much time pass (up to its deadline),
// as reading and decoding what is there takes time: a device that waits in a loop while the
// server floods it reaches its deadline in a few rounds.
constexpr std::uint32_t kReadyWaitTicks = 256;
// Far more than any device needs to read without waiting: beyond it, it reads without end.
constexpr std::size_t kMaxBytesBetweenWaits = 1 << 20;

} // namespace

class FakeStream final : public ByteStream {
public:
    explicit FakeStream(FakeNetworkServer &server) : m_server(server) {}

    IoStatus Send(std::string_view bytes, const TickDeadline &deadline) override {
        if (m_server.Closed()) {
            return IoStatus::Lost;
        }
        const std::size_t room =
            m_server.m_readLimit
                ? *m_server.m_readLimit - std::min(*m_server.m_readLimit, m_server.m_taken)
                : bytes.size();
        m_server.m_taken += std::min(room, bytes.size());
        if (room >= bytes.size()) {
            return IoStatus::Done;
        }
        // The server reads no more: the send waits for room until its deadline.
        m_server.Advance(deadline.Left());
        return m_server.Closed() ? IoStatus::Lost : IoStatus::Failed;
    }

    ReadResult Receive(char *buffer, int maxCount) override {
        m_server.DeliverArrived();
        const auto wanted = static_cast<std::size_t>(std::max(maxCount, 0));
        std::size_t count = std::min(wanted, m_server.m_queue.size() - m_server.m_queueRead);
        std::memcpy(buffer, m_server.m_queue.data() + m_server.m_queueRead, count);
        m_server.m_queueRead += count;
        if (count == 0 && m_server.Endless() && !m_server.m_pattern.empty()) {
            for (; count < wanted; ++count) {
                buffer[count] = m_server.m_pattern[m_server.m_patternAt];
                m_server.m_patternAt = (m_server.m_patternAt + 1) % m_server.m_pattern.size();
            }
        }
        m_server.m_receivedSinceWait += count;
        Require(m_server.m_receivedSinceWait <= kMaxBytesBetweenWaits);
        if (count == 0 && m_server.Closed()) {
            return {IoStatus::Lost, 0};
        }
        return {IoStatus::Done, static_cast<int>(count)};
    }

    void WaitReadable(const TickDeadline &deadline) override {
        m_server.m_receivedSinceWait = 0;
        const bool ready = m_server.m_queueRead < m_server.m_queue.size() || m_server.Endless() ||
                           m_server.Closed();
        m_server.Wait(ready ? std::min(deadline.Left(), kReadyWaitTicks) : deadline.Left());
    }

private:
    FakeNetworkServer &m_server;
};

void FakeNetworkServer::AddBurst(std::uint64_t at, std::string bytes) {
    m_bursts.push_back({at, std::move(bytes)});
}

void FakeNetworkServer::StreamEndlessly(std::uint64_t at, std::string pattern) {
    m_endlessAt = at;
    m_pattern = std::move(pattern);
}

TickClock FakeNetworkServer::Clock() {
    // The device reads only the counter: its stream does the waiting.
    return {[this] { return static_cast<std::uint32_t>(m_firstTick + m_elapsed); },
            [this](std::uint32_t ticks) { Advance(ticks); },
            [this](SerialDevice &, std::uint32_t ticks) { Wait(ticks); }};
}

NetworkConnector FakeNetworkServer::Connector() {
    return [this](const std::string &, int, const TickDeadline &deadline,
                  OpenError &error) -> std::unique_ptr<ByteStream> {
        const std::uint32_t left = deadline.Left();
        Advance(std::min(m_connectTicks, left));
        if (m_connectFails || m_connectTicks > left) {
            error = {OpenErrorKind::NoAnswer, 0, "no connection within the time allowed"};
            return nullptr;
        }
        return std::make_unique<FakeStream>(*this);
    };
}

void FakeNetworkServer::Wait(std::uint64_t ticks) {
    std::uint64_t until = m_elapsed + ticks;
    if (!m_bursts.empty()) {
        until = std::min(until, std::max(m_bursts.front().at, m_elapsed));
    }
    for (const std::optional<std::uint64_t> &at : {m_closeAt, m_endlessAt}) {
        if (at && *at > m_elapsed) {
            until = std::min(until, *at);
        }
    }
    m_elapsed = std::max(until, m_elapsed + (ticks > 0 ? 1 : 0));
    DeliverArrived();
}

void FakeNetworkServer::Advance(std::uint64_t ticks) {
    m_elapsed += ticks;
    DeliverArrived();
}

void FakeNetworkServer::DeliverArrived() {
    while (!m_bursts.empty() && m_bursts.front().at <= m_elapsed) {
        m_queue += m_bursts.front().bytes;
        m_bursts.pop_front();
    }
}

} // namespace pelmora::fuzz
