/*
 * Decodes a Telnet byte stream with a state machine whose state survives between Feed calls, so a
 * command split across two reads is finished by the next one. Plain bytes go to `data`, while
 * negotiations and completed subnegotiations go to `events`, each stamped with the data size at
 * that point so the caller can put the two back in order. Keep caps a subnegotiation's stored
 * value. The free functions build outgoing bytes with 0xFF doubled.
 */
#include "serial/network/TelnetCodec.h"

namespace pelmora {

using namespace telnet;

void TelnetDecoder::Feed(std::string_view input, std::string &data,
                         std::vector<TelnetEvent> &events) {
    for (const char c : input) {
        const auto byte = static_cast<std::uint8_t>(c);
        // m_state carries over between calls: input ending in a lone IAC leaves Iac, and the next
        // call's first byte completes the command.
        switch (m_state) {
        case State::Data:
            if (byte == kIac) {
                m_state = State::Iac;
            } else {
                data += c;
            }
            break;
        case State::Iac:
            // IAC IAC stands for one 0xFF data byte.
            if (byte == kIac) {
                data += c;
                m_state = State::Data;
            } else if (byte >= kWill && byte <= kDont) {
                m_command = byte;
                m_state = State::Negotiation;
            } else if (byte == kSb) {
                m_state = State::SbOption;
            } else {
                // NOP, GA, a stray SE and the like carry nothing for a serial link.
                m_state = State::Data;
            }
            break;
        case State::Negotiation: {
            const TelnetEvent::Kind kind = m_command == kWill   ? TelnetEvent::Kind::Will
                                           : m_command == kWont ? TelnetEvent::Kind::Wont
                                           : m_command == kDo   ? TelnetEvent::Kind::Do
                                                                : TelnetEvent::Kind::Dont;
            // `at` counts the data bytes before the event: "ab" IAC DO 3 yields a Do event for
            // option 3 with at 2.
            events.push_back({kind, byte, {}, data.size()});
            m_state = State::Data;
            break;
        }
        case State::SbOption:
            m_sbOption = byte;
            // Starting a subnegotiation discards any value and overflow flag left from an earlier
            // one.
            m_sbValue.clear();
            m_sbOverflow = false;
            m_state = State::SbValue;
            break;
        case State::SbValue:
            if (byte == kIac) {
                m_state = State::SbIac;
            } else {
                Keep(c);
            }
            break;
        case State::SbIac:
            if (byte == kIac) {
                Keep(c);
                m_state = State::SbValue;
            } else if (byte == kSe) {
                // A subnegotiation that overflowed ends without any event, so no partial value is
                // reported.
                if (!m_sbOverflow) {
                    events.push_back(
                        {TelnetEvent::Kind::Subnegotiation, m_sbOption, m_sbValue, data.size()});
                }
                m_sbValue.clear();
                m_state = State::Data;
            } else {
                // A command inside a subnegotiation ends it unfinished: it is dropped, and
                // the command taken as such.
                m_sbValue.clear();
                m_state = State::Iac;
                // Re-feeds the command byte in the Iac state, so it is handled as if it had
                // followed an IAC in plain data. A single byte fed in Iac never recurses again.
                Feed(std::string_view(&c, 1), data, events);
            }
            break;
        }
    }
}

void TelnetDecoder::Keep(char c) {
    // The value never exceeds kMaxSubnegotiation bytes: with 64 already stored, the 65th byte only
    // sets the overflow flag.
    if (m_sbValue.size() < kMaxSubnegotiation) {
        m_sbValue += c;
    } else {
        m_sbOverflow = true;
    }
}

std::string TelnetEscape(std::string_view data) {
    std::string out;
    // This is a lower bound: each doubled 0xFF grows the string past it.
    out.reserve(data.size());
    for (const char c : data) {
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac) {
            out += c;
        }
    }
    return out;
}

std::string TelnetNegotiation(std::uint8_t command, std::uint8_t option) {
    return {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

std::string TelnetSubnegotiation(std::uint8_t option, std::string_view value) {
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(option)};
    // The value is escaped so that a 0xFF inside it cannot be read as an IAC SE. The option byte
    // is not escaped.
    out += TelnetEscape(value);
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

} // namespace pelmora
