#pragma once

#include "serial/network/TelnetCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

// The Telnet options of a network port's connection, as its client keeps them: COM port
// control, BINARY and SGA are accepted either way, every other option is refused, once. Takes
// what the server said and returns the bytes that answer it; it sends and waits for nothing.
class TelnetOptions {
public:
    // A server that says DO, DONT, WILL or WONT of one option more often than this is looping:
    // real servers speak of each option once or twice.
    static constexpr int kMaxNegotiations = 8;

    // Offers that we do `option` (our WILL): the bytes to send.
    std::string Offer(std::uint8_t option);
    // Takes the server's DO, DONT, WILL or WONT of `option`: the bytes that answer it, often
    // none. An option spoken of too often is no longer answered, and Looping() names it.
    std::string Take(TelnetEvent::Kind kind, std::uint8_t option);

    // True when either side does COM port control: the server's DO answers our WILL; one
    // server offers WILL instead, and takes the commands all the same.
    bool ComPortAgreed() const;
    // True when the server refused COM port control before agreeing to it.
    bool ComPortRefused() const { return m_comPortRefused; }
    // The option the server keeps speaking of, once it has spoken of it too often.
    std::optional<std::uint8_t> Looping() const { return m_looping; }
    // The options either side does, by name in the order of their codes: "BINARY, SGA".
    std::string Agreed() const;

private:
    // What one side has agreed to of an option.
    enum class State { No, Asked, Yes };
    struct Option {
        State ours = State::No;   // we do it (WILL), as the server asked by DO
        State theirs = State::No; // the server does it (its WILL, our DO)
        bool refused = false;     // refused once; never again, so no loop starts
        int negotiations = 0;     // DO, DONT, WILL and WONT heard of it
    };

    std::array<Option, 256> m_options{};
    bool m_comPortRefused = false;
    std::optional<std::uint8_t> m_looping;
};

// An option's name for messages: "COM-PORT-OPTION", "BINARY", "SGA", "option 24".
std::string TelnetOptionName(std::uint8_t option);

} // namespace pelmora
