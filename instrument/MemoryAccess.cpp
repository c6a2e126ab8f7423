#include "instrument/MemoryAccess.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pelmora {

namespace {

// Time limit of the reply line read after a formatted query.
constexpr int kFormattedQueryLimitMs = 1000;

int LastField(bool bLastFieldZero) {
    return bLastFieldZero ? 0 : 1;
}

// Whether the addresses from `address` to `count` - 1 after it can all be written as an int.
bool AddressesFit(int address, int count) {
    return count <= 0 || static_cast<long long>(address) + (count - 1) <= INT_MAX;
}

// Turns a reply into `count` bytes, pair k into byte k. A reply of another length, or with
// a character that is not a hexadecimal digit, is no reading of those bytes.
bool DecodeReply(std::string_view reply, unsigned char *bytes, int count) {
    if (reply.size() != 2 * static_cast<size_t>(count) ||
        !std::all_of(reply.begin(), reply.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        bytes[k] =
            static_cast<unsigned char>(HexByteValue(reply.substr(2 * static_cast<size_t>(k))));
    }
    return true;
}

void SendReadCommand(CComPort &port, int address, int count, bool bLastFieldZero) {
    port.Send(FormatText("!!READ %d, %d, %d\r", address, count, LastField(bLastFieldZero)).c_str());
}

bool ReadCell(CComPort &port, int address, bool bLastFieldZero, unsigned char *bytes, int size) {
    SendReadCommand(port, address, size, bLastFieldZero);
    return DecodeReply(port.ReadLine(kCellReplyLimitMs), bytes, size);
}

// One "!!WRITE" line and its answer per byte, byte k to address + k.
bool WriteBytes(CComPort &port, int address, bool bLastFieldZero, const unsigned char *bytes,
                int count, std::vector<ErrorQuery> *answers) {
    if (!AddressesFit(address, count)) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        // A port that has closed itself sends nothing more; saying the write was done would
        // be false.
        if (!port.IsOpen()) {
            return false;
        }
        const std::string line = FormatText("!!WRITE %d, %d, %d;ERR?\r", address + k,
                                            static_cast<int>(bytes[k]), LastField(bLastFieldZero));
        port.Send(line.c_str());
        std::string answer = port.ReadLine(kWriteReplyLimitMs); // the answer to ERR?
        if (answers != nullptr) {
            answers->push_back({line, std::move(answer)});
        }
    }
    return port.IsOpen();
}

} // namespace

bool MemReadFloat(CComPort &port, int address, bool bLastFieldZero, float &value) {
    unsigned char bytes[4];
    if (!ReadCell(port, address, bLastFieldZero, bytes, 4)) {
        return false;
    }
    const std::uint32_t bits = bytes[0] | (std::uint32_t{bytes[1]} << 8) |
                               (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    value = std::bit_cast<float>(bits);
    return true;
}

bool MemReadShort(CComPort &port, int address, bool bLastFieldZero, short &value) {
    unsigned char bytes[2];
    if (!ReadCell(port, address, bLastFieldZero, bytes, 2)) {
        return false;
    }
    value = static_cast<short>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool MemReadByte(CComPort &port, int address, bool bLastFieldZero, unsigned char &value) {
    return ReadCell(port, address, bLastFieldZero, &value, 1);
}

bool MemReadBlock(CComPort &port, int address, bool bLastFieldZero, unsigned char *buffer,
                  int length) {
    if (length < 0 || !AddressesFit(address, length)) {
        return false;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    bool allChunksRead = true;
    int chunk = 0;
    for (int offset = 0; offset < length; offset += chunk) {
        // A port that has closed itself answers nothing more: asking on would only wait out
        // each remaining chunk's limit.
        if (!port.IsOpen()) {
            return false;
        }
        chunk = std::min(kBlockChunkSize, length - offset);
        SendReadCommand(port, address + offset, chunk, bLastFieldZero);
        // Every chunk is asked for, whatever became of the ones before. Each reply must hold
        // exactly its own chunk: a short reply and a long one could otherwise add up to the
        // right total with every byte after the short one at the wrong address.
        const bool chunkRead =
            DecodeReply(port.ReadLine(kChunkReplyLimitMs), bytes.data() + offset, chunk);
        allChunksRead = allChunksRead && chunkRead;
    }
    if (!allChunksRead) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), buffer);
    return true;
}

bool MemWriteFloat(CComPort &port, int address, bool bLastFieldZero, float value,
                   std::vector<ErrorQuery> *answers) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return WriteBytes(port, address, bLastFieldZero, bytes, 4, answers);
}

bool MemWriteShort(CComPort &port, int address, bool bLastFieldZero, short value,
                   std::vector<ErrorQuery> *answers) {
    const auto bits = static_cast<std::uint16_t>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(bits),
                                    static_cast<unsigned char>(bits >> 8)};
    return WriteBytes(port, address, bLastFieldZero, bytes, 2, answers);
}

bool MemWriteByte(CComPort &port, int address, bool bLastFieldZero, unsigned char value,
                  std::vector<ErrorQuery> *answers) {
    return WriteBytes(port, address, bLastFieldZero, &value, 1, answers);
}

bool MemWriteBlock(CComPort &port, int address, bool bLastFieldZero, const unsigned char *bytes,
                   int length, std::vector<ErrorQuery> *answers) {
    return WriteBytes(port, address, bLastFieldZero, bytes, length, answers);
}

int HexByteValue(std::string_view text) {
    char digits[3] = {};
    text.copy(digits, 2);
    return static_cast<int>(std::strtol(digits, nullptr, 16));
}

bool QueryFormatted(CComPort &port, std::string &reply, const char *format, ...) {
    va_list values;
    va_start(values, format);
    const bool answered = QueryFormattedV(port, reply, format, values);
    va_end(values);
    return answered;
}

bool QueryFormattedV(CComPort &port, std::string &reply, const char *format, va_list values) {
    // Nothing can answer on a port that has closed itself; its caller has paid that wait.
    if (!port.IsOpen()) {
        reply.clear();
        return false;
    }
    port.Send(FormatTextV(format, values).c_str());
    reply = port.ReadLine(kFormattedQueryLimitMs);
    return !reply.empty();
}

} // namespace pelmora
