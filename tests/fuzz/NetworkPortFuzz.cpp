// The network device as a whole (connect, Telnet and COM port negotiation, rate change, sends
// and reads) against a server played from the input, on a fake clock.
//
// Input: flags (bit 0 socket:// instead of rfc2217://, bit 1 the connect fails, bit 2 the
// server closes at a tick, bit 3 it stops reading after some bytes, bit 4 an endless stream
// follows from a tick), the clock's first tick (runs cross the 32-bit wrap), the connect's
// ticks, the close's tick, the bytes the server reads, the endless stream's tick and pattern,
// the waits for input after the open, then bursts of bytes, each after a pause.
// Invariants: every call ends; an open, a rate change, a send and a wait for input each end
// within their documented bound in ticks; no wait takes in more than a bounded number of bytes;
// what is waiting to be read stays bounded.
#include "serial/network/NetworkPort.h"
#include "tests/fuzz/FakeNetworkServer.h"
#include "tests/fuzz/Require.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::fuzz {
namespace {

using namespace network_bounds;

// What a device may take in between two waits: a few pumps of kReceiveBytes.
constexpr std::size_t kMaxBytesPerWait = 4 * kReceiveBytes;
// A wait for input is given as a moment of the steady clock, which the device rounds up to
// whole ticks.
constexpr std::uint64_t kSlack = 1;

// Reads the input front to back; past its end every value is 0.
class InputReader {
public:
    explicit InputReader(std::string_view data) : m_data(data) {}
    bool AtEnd() const { return m_data.empty(); }
    std::uint32_t Take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= static_cast<std::uint32_t>(TakeByte()) << (8 * i);
        }
        return value;
    }
    unsigned char TakeByte() {
        if (m_data.empty()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(m_data.front());
        m_data.remove_prefix(1);
        return byte;
    }
    std::string TakeText(std::size_t count) {
        const std::string text(m_data.substr(0, count));
        m_data.remove_prefix(text.size());
        return text;
    }

private:
    std::string_view m_data;
};

// Runs one call of the device and checks that it ended within `bound` ticks and took in no
// more than a bounded number of bytes since its last wait.
template <typename Call> void Within(FakeNetworkServer &server, std::uint64_t bound, Call call) {
    server.StartCall();
    const std::uint64_t start = server.Elapsed();
    call();
    Require(server.Elapsed() - start <= bound + kSlack);
    Require(server.ReceivedSinceWait() <= kMaxBytesPerWait);
}

void Run(InputReader &in) {
    const unsigned char flags = in.TakeByte();
    const bool raw = (flags & 1) != 0;
    FakeNetworkServer server(in.Take(4));
    server.ConnectTakes(in.Take(2) % 4000, (flags & 2) != 0);
    const std::uint32_t closeAt = in.Take(2) % 12000;
    if ((flags & 4) != 0) {
        server.CloseAt(closeAt);
    }
    const std::uint32_t readLimit = in.Take(2);
    if ((flags & 8) != 0) {
        server.StopReadingAfter(readLimit);
    }
    const std::uint32_t endlessAt = in.Take(2) % 12000;
    const std::string pattern = in.TakeText(in.TakeByte() % 16 + 1);
    if ((flags & 16) != 0) {
        server.StreamEndlessly(endlessAt, pattern);
    }
    std::vector<std::uint32_t> waits(in.TakeByte() % 4);
    for (std::uint32_t &wait : waits) {
        wait = in.Take(2) % 3000;
    }
    std::uint64_t at = 0;
    while (!in.AtEnd()) {
        at += in.Take(2) % 4096;
        server.AddBurst(at, in.TakeText(in.TakeByte()));
    }

    const auto backend = MakeNetworkSerialBackend(server.Connector(), server.Clock());
    std::unique_ptr<SerialDevice> device;
    OpenError error;
    Within(server, raw ? kRawOpen : kRfc2217Open, [&] {
        device = backend->Open(raw ? "socket://fuzz:1" : "rfc2217://fuzz:1", 38400, error);
    });
    if (!device) {
        Require(error.kind != OpenErrorKind::None);
        return;
    }
    // A raw port's rate is the server's: the change only purges, sending what waits to go.
    Within(server, raw ? kWrite : kRateChange, [&] {
        if (device->ChangeRate(9600, error) == RateChange::Failed) {
            Require(error.kind != OpenErrorKind::None);
        }
    });
    for (const std::uint32_t wait : waits) {
        Within(server, kWrite, [&] {
            for (const char c : std::string_view("*IDN?\r\n\xff")) {
                device->WriteByte(static_cast<unsigned char>(c));
            }
        });
        // The wait sends the end of the line still held back (a write's bound) first.
        Within(server, kWrite + wait, [&] {
            device->WaitForInput(std::chrono::steady_clock::now() +
                                 std::chrono::milliseconds(wait));
        });
        Within(server, kWrite, [&] {
            const ReadResult waiting = device->BytesWaiting();
            Require(waiting.count >= 0 && static_cast<std::size_t>(waiting.count) <= kReceiveBytes);
            std::string buffer(static_cast<std::size_t>(waiting.count), '\0');
            Require(device->Read(buffer.data(), waiting.count, 0).count == waiting.count);
        });
    }
    Within(server, kWrite, [&] { device.reset(); });
}

} // namespace
} // namespace pelmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pelmora::fuzz::InputReader in(std::string_view(reinterpret_cast<const char *>(data), size));
    pelmora::fuzz::Run(in);
    return 0;
}
