#include "tests/support/TestNetworkClock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace pelmora::test {

namespace {

// Long enough for a scripted server's answer to arrive on a busy machine, even one that pauses
// first (a few hundred milliseconds) as the real bound of a send would allow; a wait that sees
// nothing costs this much real time.
constexpr std::uint32_t kGraceMs = 1000;

// A deadline `ticks` milliseconds from now on the system's clock, which the sockets count.
TickDeadline RealDeadline(std::uint32_t ticks) {
    return TickDeadline(SystemTickCount, ticks);
}

} // namespace

// A TCP socket whose waits let the ticks of a TestNetworkClock pass. To know whether a wait saw
// anything, it takes in what arrived and holds it for the next Receive.
class ClockedStream final : public ByteStream {
public:
    ClockedStream(std::unique_ptr<ByteStream> socket, TestNetworkClock &clock)
        : m_socket(std::move(socket)), m_clock(clock) {}

    IoStatus Send(std::string_view bytes, const TickDeadline &deadline) override {
        return m_socket->Send(bytes, RealDeadline(deadline.Left()));
    }

    ReadResult Receive(char *buffer, int maxCount) override {
        if (m_held.empty()) {
            return m_ended ? ReadResult{IoStatus::Lost, 0} : m_socket->Receive(buffer, maxCount);
        }
        const std::size_t count =
            std::min(m_held.size(), static_cast<std::size_t>(std::max(maxCount, 0)));
        std::memcpy(buffer, m_held.data(), count);
        m_held.erase(0, count);
        return {IoStatus::Done, static_cast<int>(count)};
    }

    void WaitReadable(const TickDeadline &deadline) override {
        const std::uint32_t left = deadline.Left();
        if (left == 0) {
            return;
        }
        if (!Ready()) {
            m_socket->WaitReadable(RealDeadline(std::min(left, kGraceMs)));
            Hold();
        }
        m_clock.m_tick += Ready() ? 1 : left;
    }

private:
    bool Ready() const { return !m_held.empty() || m_ended; }

    void Hold() {
        std::string bytes(4096, '\0');
        const ReadResult got = m_socket->Receive(bytes.data(), static_cast<int>(bytes.size()));
        if (got.status == IoStatus::Lost) {
            m_ended = true;
        } else if (got.status == IoStatus::Done) {
            m_held.append(bytes.data(), static_cast<std::size_t>(got.count));
        }
    }

    std::unique_ptr<ByteStream> m_socket;
    TestNetworkClock &m_clock;
    std::string m_held; // arrived, not yet received
    bool m_ended = false;
};

TickClock TestNetworkClock::Clock() {
    return {
        [this] { return m_tick; },
        [this](std::uint32_t ticks) { m_tick += ticks; },
        // The device's wait lets the ticks pass, through its stream.
        [](SerialDevice &device, std::uint32_t ticks) {
            device.WaitForInput(std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(ticks));
        },
    };
}

std::unique_ptr<SerialBackend> TestNetworkClock::Backend() {
    return MakeNetworkSerialBackend(
        [this](const std::string &host, int port, const TickDeadline &deadline, OpenError &error) {
            std::unique_ptr<ByteStream> socket =
                TcpSocket::Connect(host, port, RealDeadline(deadline.Left()), error);
            return socket ? std::make_unique<ClockedStream>(std::move(socket), *this) : nullptr;
        },
        Clock());
}

} // namespace pelmora::test
