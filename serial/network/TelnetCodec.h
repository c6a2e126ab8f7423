#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// Telnet bytes (RFC 854) that a serial client over TCP uses.
namespace telnet {
inline constexpr std::uint8_t kIac = 0xFF;
inline constexpr std::uint8_t kDont = 0xFE;
inline constexpr std::uint8_t kDo = 0xFD;
inline constexpr std::uint8_t kWont = 0xFC;
inline constexpr std::uint8_t kWill = 0xFB;
inline constexpr std::uint8_t kSb = 0xFA;
inline constexpr std::uint8_t kSe = 0xF0;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
} // namespace telnet

// Something other than data that the peer said.
struct TelnetEvent {
    enum class Kind { Will, Wont, Do, Dont, Subnegotiation };
    Kind kind = Kind::Will;
    std::uint8_t option = 0;
    std::string value;  // a subnegotiation's bytes after the option, IAC IAC undone
    std::size_t at = 0; // the size of the data when the event ended: the data before it

    friend bool operator==(const TelnetEvent &, const TelnetEvent &) = default;
};

// Splits a Telnet stream into data and events. Holds at most one subnegotiation of
// kMaxSubnegotiation bytes between calls; a longer one is dropped whole, never reported in
// part. Everything else passes through in the call that brings it.
class TelnetDecoder {
public:
    static constexpr std::size_t kMaxSubnegotiation = 64;

    // Decodes `input`, appending its data bytes to `data` (at most input.size() of them) and
    // its events, in order with the data, to `events`.
    void Feed(std::string_view input, std::string &data, std::vector<TelnetEvent> &events);

private:
    enum class State { Data, Iac, Negotiation, SbOption, SbValue, SbIac };

    // Adds a byte to the subnegotiation, or marks it too long to report.
    void Keep(char c);

    State m_state = State::Data;
    std::uint8_t m_command = 0; // WILL, WONT, DO or DONT, waiting for its option
    std::uint8_t m_sbOption = 0;
    std::string m_sbValue;
    bool m_sbOverflow = false;
};

// Data for the wire: every 0xFF doubled.
std::string TelnetEscape(std::string_view data);
// IAC command option.
std::string TelnetNegotiation(std::uint8_t command, std::uint8_t option);
// IAC SB option value IAC SE, with 0xFF in the value doubled.
std::string TelnetSubnegotiation(std::uint8_t option, std::string_view value);

} // namespace pelmora
