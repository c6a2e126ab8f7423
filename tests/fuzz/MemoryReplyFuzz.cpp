// Memory access reading the instrument's replies, over a scripted device.
//
// Input: which read (float, short, byte, a block of up to 300 bytes, or a formatted query),
// the address, after how many bytes read the device goes away (or never), the block's length,
// then the bytes the instrument sends, all at once. Invariants: a read succeeds only when each
// reply line holds exactly two hexadecimal digits per byte asked for, and then yields the bytes
// they encode, pair k to byte k; otherwise the caller's value or buffer is untouched; every command
// sent is the one the read calls for, in order; a query returns its first reply line.
#include "instrument/MemoryAccess.h"
#include "serial/LineLimit.h"
#include "tests/fuzz/FakeSerialLine.h"
#include "tests/fuzz/Require.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::fuzz {
namespace {

constexpr unsigned char kUntouched = 0xA5;

// The reply lines the port reads from what the device sends: split at carriage returns,
// line feeds dropped, each cut at kMaxLineBytes; once the bytes run out, empty lines.
class ExpectedReplies {
public:
    explicit ExpectedReplies(std::string_view sent) {
        std::string line;
        for (const char byte : sent) {
            if (byte == '\r') {
                m_lines.push_back(line);
                line.clear();
            } else if (byte != '\n' && line.size() < kMaxLineBytes) {
                line += byte;
            }
        }
        m_lines.push_back(line);
    }
    std::string Next() { return m_next < m_lines.size() ? m_lines[m_next++] : std::string(); }

private:
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
};

// The bytes of a reply of exactly 2·count hexadecimal digits; none for any other reply.
std::optional<std::vector<unsigned char>> Decode(const std::string &reply, int count) {
    if (reply.size() != 2 * static_cast<std::size_t>(count) ||
        !std::all_of(reply.begin(), reply.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const auto pair = 2 * static_cast<std::size_t>(k);
        bytes[pair / 2] = static_cast<unsigned char>(std::stoi(reply.substr(pair, 2), nullptr, 16));
    }
    return bytes;
}

std::string ReadCommand(int address, int count) {
    return "!!READ " + std::to_string(address) + ", " + std::to_string(count) + ", 1\r";
}

// A read of `count` bytes from `address`, as the read function under test does it into
// `out`; returns its result.
using ReadFunction = bool (*)(CComPort &, int address, unsigned char *out, int count);

bool ReadFloat(CComPort &port, int address, unsigned char *out, int) {
    float value;
    std::memset(&value, kUntouched, sizeof value);
    const bool ok = MemReadFloat(port, address, false, value);
    std::memcpy(out, &value, sizeof value);
    return ok;
}

bool ReadShort(CComPort &port, int address, unsigned char *out, int) {
    short value;
    std::memset(&value, kUntouched, sizeof value);
    const bool ok = MemReadShort(port, address, false, value);
    // Byte k of the value is its k-th least significant byte.
    const auto bits = static_cast<std::uint16_t>(value);
    out[0] = static_cast<unsigned char>(bits);
    out[1] = static_cast<unsigned char>(bits >> 8);
    return ok;
}

bool ReadByte(CComPort &port, int address, unsigned char *out, int) {
    *out = kUntouched;
    return MemReadByte(port, address, false, *out);
}

bool ReadBlock(CComPort &port, int address, unsigned char *out, int count) {
    return MemReadBlock(port, address, false, out, count);
}

void CheckRead(FakeSerialLine &line, std::string_view reply, ReadFunction read, int address,
               int count) {
    const auto port = line.OpenPort();
    std::vector<unsigned char> out(static_cast<std::size_t>(count), kUntouched);
    const bool ok = read(*port, address, out.data(), count);

    ExpectedReplies replies(reply);
    std::string commands;
    std::vector<unsigned char> expected;
    bool allDecoded = true;
    for (int offset = 0; offset < count; offset += kBlockChunkSize) {
        const int chunk = std::min(kBlockChunkSize, count - offset);
        commands += ReadCommand(address + offset, chunk);
        const auto bytes = Decode(replies.Next(), chunk);
        allDecoded = allDecoded && bytes.has_value();
        if (bytes) {
            expected.insert(expected.end(), bytes->begin(), bytes->end());
        }
    }
    // Once the device has gone, no more commands go out.
    Require(commands.starts_with(line.Sent()));
    Require(line.Lost() || line.Sent() == commands);
    if (ok) {
        Require(allDecoded && out == expected);
    } else {
        Require(!allDecoded || line.Lost());
        Require(
            std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == kUntouched; }));
    }
}

void CheckQuery(FakeSerialLine &line, std::string_view reply, int address) {
    const auto port = line.OpenPort();
    std::string answer = "left over";
    const bool ok = QueryFormatted(*port, answer, "!!READ %d, 1, 1\r", address);
    Require(line.Sent() == ReadCommand(address, 1) || line.Lost());
    Require(answer.find_first_of("\r\n") == std::string::npos);
    Require(ok == !answer.empty());
    Require(answer == ExpectedReplies(reply).Next());
}

} // namespace
} // namespace pelmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pelmora::fuzz;
    constexpr std::size_t kHeader = 8;
    if (size < kHeader) {
        return 0;
    }
    // Which read; the address; after how many bytes read (times 4) the device goes away, 255
    // for never; the length of a block, up to 300 bytes. The rest is what the device sends.
    const unsigned char which = data[0];
    int address = 0;
    std::memcpy(&address, data + 1, sizeof address);
    const std::optional<std::size_t> lostAfter =
        data[5] == 0xFF ? std::nullopt : std::optional(std::size_t{data[5]} * 4);
    const int blockLength = (data[6] | (data[7] << 8)) % 301;
    // Moved down so that the range fits: a range that does not is refused before any I/O.
    address = std::min(address, INT32_MAX - std::max(blockLength, 4));
    std::string_view reply(reinterpret_cast<const char *>(data + kHeader), size - kHeader);

    FakeSerialLine line;
    line.AddBurst(0, std::string(reply));
    if (lostAfter) {
        line.LoseAfterBytes(*lostAfter);
        // The port reads all that arrives, in order: it sees the bytes before the loss.
        reply = reply.substr(0, *lostAfter);
    }
    switch (which % 5) {
    case 0:
        CheckRead(line, reply, ReadFloat, address, 4);
        break;
    case 1:
        CheckRead(line, reply, ReadShort, address, 2);
        break;
    case 2:
        CheckRead(line, reply, ReadByte, address, 1);
        break;
    case 3:
        CheckRead(line, reply, ReadBlock, address, blockLength);
        break;
    default:
        CheckQuery(line, reply, address);
        break;
    }
    return 0;
}
