#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// How a network port is spoken to.
enum class PortScheme {
    Rfc2217, // Telnet with COM port control: the rate and the line are set from here
    Socket,  // a raw TCP stream at the rate set on the server
};

// A network port: "rfc2217://HOST:PORT" or "socket://HOST:PORT", HOST a name, an IPv4
// address or an IPv6 address in brackets.
struct PortUrl {
    PortScheme scheme = PortScheme::Rfc2217;
    std::string host; // without brackets
    int port = 0;     // 1-65535
};

// True when the text names a scheme ("name://..."), known or not: such a text is never a
// device path.
bool HasUrlForm(std::string_view text);

// The scheme the text names, in any case ("SOCKET://host:1" too); nullopt when the text is not
// a URL or names another scheme. The rest of the text is not examined.
std::optional<PortScheme> SchemeOf(std::string_view text);

// The network port the text names; nullopt, with a sentence for a person in `problem` (the
// text quoted, then what is wrong with it), when the scheme is not rfc2217 or socket or the
// host or TCP port is malformed. Scheme and host names take any case.
std::optional<PortUrl> ParsePortUrl(std::string_view text, std::string &problem);

// "rfc2217" or "socket".
std::string_view SchemeName(PortScheme scheme);

// One spelling of a network port, so that two texts for the same port compare equal: scheme
// and host in lower case, the TCP port without leading zeros.
std::string CanonicalPortUrl(const PortUrl &url);

} // namespace pelmora
