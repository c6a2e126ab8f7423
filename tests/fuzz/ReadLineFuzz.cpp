// CComPort::ReadLine's line assembly over a scripted device and a fake clock.
//
// Input: flags, the clock's first tick (runs cross the 32-bit wrap), the time limit, the tick
// at which the device goes away, then bursts of bytes, each after a pause. Invariants: every
// call ends; a line holds no carriage return, no line feed and at most kMaxLineBytes; the
// first line is exactly what arrived within its time limit, before the device went away, up
// to the line's end, without line feeds, cut at kMaxLineBytes.
#include "serial/LineLimit.h"
#include "tests/fuzz/FakeSerialLine.h"
#include "tests/fuzz/Require.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora::fuzz {
namespace {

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
    std::string_view TakeText(std::size_t count) {
        const std::string_view text = m_data.substr(0, count);
        m_data.remove_prefix(text.size());
        return text;
    }

private:
    std::string_view m_data;
};

struct Script {
    bool lfEndsLine = false;
    int timeLimitMs = 0;
    std::optional<std::uint64_t> lostAt;
    struct Burst {
        std::uint64_t at;
        std::string bytes;
    };
    std::vector<Burst> bursts;
};

// A burst is a pause, then either literal bytes or a run of one byte repeated (long lines
// cost few input bytes).
void ReadBursts(InputReader &in, Script &script) {
    std::uint64_t at = 0;
    std::size_t total = 0;
    while (!in.AtEnd()) {
        at += in.TakeByte();
        const unsigned char length = in.TakeByte();
        std::string bytes;
        if ((length & 0x80) != 0) {
            bytes.assign(static_cast<std::size_t>((length & 0x7f) + 1) * 64,
                         static_cast<char>(in.TakeByte()));
        } else {
            bytes = in.TakeText(length);
        }
        // Enough for a line past the limit and one after it; more only slows the search.
        total += bytes.size();
        if (total > 2 * kMaxLineBytes + 64) {
            return;
        }
        script.bursts.push_back({at, std::move(bytes)});
    }
}

// The first line as the rules make it from what arrived in time.
std::string ExpectedFirstLine(const Script &script) {
    const std::uint64_t horizon =
        script.timeLimitMs > 0 ? static_cast<std::uint64_t>(script.timeLimitMs) : 0;
    std::string line;
    for (const Script::Burst &burst : script.bursts) {
        if (burst.at > horizon || (script.lostAt && burst.at >= *script.lostAt)) {
            break;
        }
        for (const char byte : burst.bytes) {
            if (byte == '\r' || (byte == '\n' && script.lfEndsLine)) {
                return line;
            }
            if (byte != '\n' && line.size() < kMaxLineBytes) {
                line += byte;
            }
        }
    }
    return line;
}

void CheckLine(const std::string &line) {
    Require(line.find_first_of("\r\n") == std::string::npos);
    Require(line.size() <= kMaxLineBytes);
}

} // namespace
} // namespace pelmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pelmora::fuzz;
    InputReader in(std::string_view(reinterpret_cast<const char *>(data), size));
    Script script;
    const unsigned char flags = in.TakeByte();
    const std::uint32_t firstTick = in.Take(4);
    script.lfEndsLine = (flags & 1) != 0;
    script.timeLimitMs = static_cast<int>(in.Take(2) % 3200) - 100;
    const std::uint32_t lostAt = in.Take(2) % 4000;
    if ((flags & 2) != 0) {
        script.lostAt = lostAt;
    }
    ReadBursts(in, script);

    FakeSerialLine line(firstTick);
    for (const Script::Burst &burst : script.bursts) {
        line.AddBurst(burst.at, burst.bytes);
    }
    if (script.lostAt) {
        line.LoseAt(*script.lostAt);
    }
    const auto port = line.OpenPort();
    port->m_bLfEndsLine = script.lfEndsLine;
    const std::string first = port->ReadLine(script.timeLimitMs);
    CheckLine(first);
    Require(first == ExpectedFirstLine(script));
    // The lines after it: what is left, cut the same way.
    for (int i = 0; i < 4; ++i) {
        CheckLine(port->ReadLine(script.timeLimitMs));
    }
    return 0;
}
