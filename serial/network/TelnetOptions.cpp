/*
 * Keeps the negotiation state of each Telnet option, for our side and the server's, in an array
 * indexed by option code. Take turns each DO, DONT, WILL or WONT from the server into the reply
 * bytes. Offer marks our side Asked, so that the server's DO is taken as its answer. A per-option
 * count stops replies to a server that loops.
 */
#include "serial/network/TelnetOptions.h"

#include "serial/network/Rfc2217.h"

namespace pelmora {

namespace {

bool IsAccepted(std::uint8_t option) {
    return option == rfc2217::kComPortOption || option == telnet::kBinary ||
           option == telnet::kSuppressGoAhead;
}

} // namespace

std::string TelnetOptionName(std::uint8_t option) {
    switch (option) {
    case rfc2217::kComPortOption:
        return "COM-PORT-OPTION";
    case telnet::kBinary:
        return "BINARY";
    case telnet::kSuppressGoAhead:
        return "SGA";
    default:
        return "option " + std::to_string(option);
    }
}

std::string TelnetOptions::Offer(std::uint8_t option) {
    m_options[option].ours = State::Asked;
    return TelnetNegotiation(telnet::kWill, option);
}

std::string TelnetOptions::Take(TelnetEvent::Kind kind, std::uint8_t code) {
    using Kind = TelnetEvent::Kind;
    Option &option = m_options[code];
    // The count is clamped so it cannot grow without bound. The ninth negotiation of one option
    // sets m_looping and returns nothing, and so does every later one.
    if (++option.negotiations > kMaxNegotiations) {
        option.negotiations = kMaxNegotiations;
        m_looping = code;
        return {};
    }
    // DO and DONT concern what we do; WILL and WONT concern what the server does.
    const bool ourSide = kind == Kind::Do || kind == Kind::Dont;
    State &state = ourSide ? option.ours : option.theirs;
    if (kind == Kind::Dont || kind == Kind::Wont) {
        // A refusal of COM port control counts only if it comes before agreement.
        if (code == rfc2217::kComPortOption && state != State::Yes) {
            m_comPortRefused = true;
        }
        state = State::No;
        return {};
    }
    // Once agreed, a repeat gets no answer, so an agreement is never echoed back and forth.
    if (state == State::Yes) {
        return {};
    }
    if (IsAccepted(code)) {
        const bool alreadyAsked = state == State::Asked;
        state = State::Yes;
        // After our Offer, the server's DO is its answer and needs none; otherwise we confirm with
        // WILL or DO.
        return alreadyAsked ? std::string()
                            : TelnetNegotiation(ourSide ? telnet::kWill : telnet::kDo, code);
    }
    // Each option is refused once; later asks for it go unanswered.
    if (option.refused) {
        return {};
    }
    option.refused = true;
    return TelnetNegotiation(ourSide ? telnet::kWont : telnet::kDont, code);
}

bool TelnetOptions::ComPortAgreed() const {
    const Option &option = m_options[rfc2217::kComPortOption];
    return option.ours == State::Yes || option.theirs == State::Yes;
}

std::string TelnetOptions::Agreed() const {
    std::string agreed;
    // Codes go up in order: BINARY (0) and SGA (3) give "BINARY, SGA".
    for (std::size_t code = 0; code < m_options.size(); ++code) {
        if (m_options[code].ours == State::Yes || m_options[code].theirs == State::Yes) {
            agreed +=
                (agreed.empty() ? "" : ", ") + TelnetOptionName(static_cast<std::uint8_t>(code));
        }
    }
    return agreed;
}

} // namespace pelmora
