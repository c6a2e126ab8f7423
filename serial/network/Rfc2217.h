#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::rfc2217 {

// The Telnet option that carries COM port control.
inline constexpr std::uint8_t kComPortOption = 44;

// Command codes from the client; a server answers with the code plus kServerOffset.
enum Command : std::uint8_t {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowControlSuspend = 8,
    kFlowControlResume = 9,
    kSetLineStateMask = 10,
    kSetModemStateMask = 11,
    kPurgeData = 12,
};
inline constexpr std::uint8_t kServerOffset = 100;

inline constexpr std::uint8_t kDataBits8 = 8;
inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kStopBits1 = 1;
inline constexpr std::uint8_t kNoFlowControl = 1;
inline constexpr std::uint8_t kDtrOn = 8;
inline constexpr std::uint8_t kRtsOn = 11;
// PURGE-DATA's values: the server's buffer of what the device sent, or that and the buffer of
// what goes to the device.
inline constexpr std::uint8_t kPurgeReceiveBuffer = 1;
inline constexpr std::uint8_t kPurgeBothBuffers = 3;

// A command's subnegotiation value: the code, then `value`.
std::string CommandValue(Command command, std::string_view value);
std::string CommandValue(Command command, std::uint8_t value);
// SET-BAUDRATE's value for a rate: the code and four bytes, most significant first.
std::string SetBaudRateValue(std::uint32_t rate);

// The rate in a server's SET-BAUDRATE answer (the bytes after the code): four bytes, most
// significant first, with any trailing bytes ignored (some servers add zeros), or a one-byte
// index of the Cisco table. Nullopt when it is neither.
std::optional<std::uint32_t> RateOfAnswer(std::string_view value);

// A subnegotiation of the COM port option for the trace: the command's name and its value,
// "SET-BAUDRATE 38400", "SIGNATURE \"ser2net\"", "PURGE-DATA 3".
std::string DescribeCommand(std::string_view subnegotiation);

} // namespace pelmora::rfc2217
