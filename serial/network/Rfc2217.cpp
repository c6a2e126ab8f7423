/*
 * Builds and reads the values of RFC 2217 COM port subnegotiations, each a command code followed
 * by its value bytes. A rate goes out as four bytes, most significant first. A server's rate
 * answer is read either that way or as a one-byte index of the rate table. DescribeCommand turns a
 * subnegotiation from either side into one line for the trace.
 */
#include "serial/network/Rfc2217.h"

#include "text/TraceText.h"

#include <array>
#include <utility>

namespace pelmora::rfc2217 {

namespace {

// Rates by the index that Cisco's servers answer with.
constexpr std::array<std::pair<std::uint8_t, std::uint32_t>, 11> kCiscoRates{{
    {3, 300},
    {4, 600},
    {5, 1200},
    {6, 2400},
    {7, 4800},
    {8, 9600},
    {10, 19200},
    {12, 38400},
    {13, 57600},
    {14, 115200},
    {15, 230400},
}};

// Indexed by command code; a server's code, once kServerOffset is taken off, indexes it too.
constexpr std::array<const char *, 13> kCommandNames{
    "SIGNATURE",           "SET-BAUDRATE",       "SET-DATASIZE",       "SET-PARITY",
    "SET-STOPSIZE",        "SET-CONTROL",        "NOTIFY-LINESTATE",   "NOTIFY-MODEMSTATE",
    "FLOWCONTROL-SUSPEND", "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK",
    "PURGE-DATA",
};

} // namespace

std::string CommandValue(Command command, std::string_view value) {
    std::string out(1, static_cast<char>(command));
    out += value;
    return out;
}

std::string CommandValue(Command command, std::uint8_t value) {
    return CommandValue(command, std::string(1, static_cast<char>(value)));
}

std::string SetBaudRateValue(std::uint32_t rate) {
    // For example, 9600 (0x00002580) gives the bytes 00 00 25 80; static_cast<char> keeps the low
    // eight bits of each shift.
    const std::string bytes{static_cast<char>(rate >> 24), static_cast<char>(rate >> 16),
                            static_cast<char>(rate >> 8), static_cast<char>(rate)};
    return CommandValue(kSetBaudRate, bytes);
}

std::optional<std::uint32_t> RateOfAnswer(std::string_view value) {
    // A value of one byte is only ever read as a table index, and a byte that is not in the table
    // gives nullopt rather than a rate.
    if (value.size() == 1) {
        for (const auto &[index, rate] : kCiscoRates) {
            if (static_cast<std::uint8_t>(value[0]) == index) {
                return rate;
            }
        }
        return std::nullopt;
    }
    if (value.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t rate = 0;
    // Only the first four bytes count: 00 00 25 80 gives ((0 << 8 | 0x25) << 8) | 0x80 = 9600.
    for (std::size_t i = 0; i < 4; ++i) {
        rate = (rate << 8) | static_cast<std::uint8_t>(value[i]);
    }
    return rate;
}

std::string DescribeCommand(std::string_view subnegotiation) {
    if (subnegotiation.empty()) {
        return "(empty)";
    }
    std::uint8_t code = static_cast<std::uint8_t>(subnegotiation[0]);
    const std::string_view value = subnegotiation.substr(1);
    // A code at or above kServerOffset is an answer: 101 becomes 1, SET-BAUDRATE, so both sides
    // share one name table.
    const bool fromServer = code >= kServerOffset;
    if (fromServer) {
        code = static_cast<std::uint8_t>(code - kServerOffset);
    }
    // An unknown code prints the byte as received, not the reduced one, so 150 shows as "command
    // 150".
    if (code >= kCommandNames.size()) {
        return "command " + std::to_string(subnegotiation[0] & 0xff) + " \"" +
               EscapeForTrace(value) + "\"";
    }
    std::string text = kCommandNames[code];
    if (code == kSignature) {
        return text + " \"" + EscapeForTrace(value) + "\"";
    }
    if (code == kSetBaudRate) {
        const std::optional<std::uint32_t> rate = RateOfAnswer(value);
        return text + " " + (rate ? std::to_string(*rate) : "\"" + EscapeForTrace(value) + "\"");
    }
    // Other commands list each value byte as a decimal number, as in "PURGE-DATA 3".
    for (const char c : value) {
        text += " " + std::to_string(static_cast<std::uint8_t>(c));
    }
    return text;
}

} // namespace pelmora::rfc2217
