/*
 * Checks whether a port text has the form of a URL, and splits such text into a network port's
 * scheme, host and TCP port. HasUrlForm asks only for a scheme before the first "://" that starts
 * with a letter and holds letters, digits, '+', '-' or '.'. ParsePortUrl repeats that test, then
 * accepts only the rfc2217 and socket schemes in any case, a bracketed IPv6 address or a host
 * name, and a port from 1 to 65535. On any failure it returns no value and leaves a sentence for
 * people in problem; on success problem is left as it was.
 */
#include "serial/PortUrl.h"

#include <algorithm>
#include <cctype>

namespace pelmora {

namespace {

constexpr std::string_view kSchemeEnd = "://";

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

// Takes 1 to 5 decimal digits with no leading zero, so "0" and "080" fail and "65536" passes the
// digit test but fails the range; with at most five digits, stoi cannot overflow.
std::optional<int> ParseTcpPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    const int port = std::stoi(std::string(digits));
    return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

} // namespace

bool HasUrlForm(std::string_view text) {
    const std::size_t end = text.find(kSchemeEnd);
    return end != std::string_view::npos && end > 0 &&
           std::isalpha(static_cast<unsigned char>(text.front())) != 0 &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), IsSchemeChar);
}

std::optional<PortUrl> ParsePortUrl(std::string_view text, std::string &problem) {
    if (!HasUrlForm(text)) {
        problem = "not a URL";
        return std::nullopt;
    }
    const std::size_t schemeEnd = text.find(kSchemeEnd);
    std::string scheme(text.substr(0, schemeEnd));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    PortUrl url;
    if (scheme == "rfc2217") {
        url.scheme = PortScheme::Rfc2217;
    } else if (scheme == "socket") {
        url.scheme = PortScheme::Socket;
    } else {
        problem = "unknown scheme '" + scheme + "' (use rfc2217:// or socket://)";
        return std::nullopt;
    }
    // rest may be empty; it then takes the unbracketed branch and fails there for having no colon.
    const std::string_view rest = text.substr(schemeEnd + kSchemeEnd.size());
    std::string_view host;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // Example: "[::1]:4001" has close 4 and ':' at 5, giving host "::1" and port "4001";
        // "[::1]" fails because nothing follows ']'.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            problem = "an IPv6 address needs brackets and a port: [ADDRESS]:PORT";
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        if (host.empty() || !std::all_of(host.begin(), host.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
            })) {
            problem = "malformed IPv6 address";
            return std::nullopt;
        }
    } else {
        // The last colon splits host from port; an unbracketed IPv6 text such as "::1:4001" leaves
        // host "::1", which fails the host characters.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            problem = "no port: use HOST:PORT";
            return std::nullopt;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.empty() || host.size() > 253 ||
            !std::all_of(host.begin(), host.end(), IsHostChar)) {
            problem = "malformed host name";
            return std::nullopt;
        }
    }
    // An empty port, as in "h:", fails here too.
    const std::optional<int> number = ParseTcpPort(port);
    if (!number) {
        problem = "the TCP port must be a number from 1 to 65535";
        return std::nullopt;
    }
    // The returned url carries host and port only once every check has passed.
    url.host = std::string(host);
    url.port = *number;
    return url;
}

} // namespace pelmora
