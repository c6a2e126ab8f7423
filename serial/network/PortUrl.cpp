/*
 * Parses, classifies and prints network port URLs. HasUrlForm and SchemeOf decide whether a text
 * names a known scheme, matching the scheme without regard to case. ParsePortUrl splits off the
 * host, either bracketed or up to the last ':', and checks the host and the TCP port, refusing
 * with a readable reason. CanonicalPortUrl prints a URL in one lower-case form that parses back.
 */
#include "serial/network/PortUrl.h"

#include "text/AsciiText.h"
#include "text/OutsideText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelmora {

namespace {

constexpr std::string_view kSchemeEnd = "://";
// A DNS name is at most this long.
constexpr std::size_t kMaxHostName = 253;

bool IsSchemeChar(unsigned char c) {
    return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
}

bool IsHostNameChar(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
}

bool IsBracketedAddressChar(unsigned char c) {
    return std::isxdigit(c) != 0 || c == ':' || c == '.';
}

} // namespace

bool HasUrlForm(std::string_view text) {
    const std::size_t end = text.find(kSchemeEnd);
    return end != std::string_view::npos && end > 0 &&
           std::isalpha(static_cast<unsigned char>(text.front())) != 0 &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), IsSchemeChar);
}

std::optional<PortScheme> SchemeOf(std::string_view text) {
    if (!HasUrlForm(text)) {
        return std::nullopt;
    }
    const std::string scheme = AsciiLower(text.substr(0, text.find(kSchemeEnd)));
    for (const PortScheme known : {PortScheme::Rfc2217, PortScheme::Socket}) {
        if (scheme == SchemeName(known)) {
            return known;
        }
    }
    return std::nullopt;
}

std::optional<PortUrl> ParsePortUrl(std::string_view text, std::string &problem) {
    // Every refusal quotes the whole input, followed by the reason.
    const auto refuse = [&](std::string_view why) {
        problem = QuotedForPeople(text) + std::string(why);
        return std::nullopt;
    };
    PortUrl url;
    const std::optional<PortScheme> scheme = SchemeOf(text);
    if (!scheme) {
        return refuse(" is not a network port: use rfc2217://HOST:PORT or socket://HOST:PORT");
    }
    url.scheme = *scheme;
    const std::size_t schemeEnd = text.find(kSchemeEnd);
    const std::string_view rest = text.substr(schemeEnd + kSchemeEnd.size());
    std::string_view host;
    std::string_view port;
    if (rest.starts_with('[')) {
        // An IPv6 address: [2001:db8::7]:4001.
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return refuse(" has an unclosed '[' in its host");
        }
        // The brackets are stripped, so the host keeps only the address between them.
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] != ':') {
            return refuse(": a ':' and the TCP port must follow the host");
        }
        // "[::1]" with nothing after it gives an empty port, which is refused below.
        port = close + 1 < rest.size() ? rest.substr(close + 2) : std::string_view();
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsBracketedAddressChar)) {
            return refuse(" has no valid address between '[' and ']'");
        }
    } else {
        // Splitting at the last ':' makes "h:1:2" yield the host "h:1", which fails the character
        // check; with no ':', the whole rest becomes the host and the port is empty.
        const std::size_t colon = rest.rfind(':');
        host = rest.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (host.empty()) {
            return refuse(" names no host");
        }
        if (host.size() > kMaxHostName || !std::all_of(host.begin(), host.end(), IsHostNameChar)) {
            return refuse(" has a host that is neither a name nor an address");
        }
    }
    if (port.empty()) {
        return refuse(" names no TCP port: add ':PORT'");
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit, so "80x" or "-1" leaves input unread and gets this
    // message.
    if (end != port.data() + port.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return refuse(": the TCP port must be a number, with nothing after it");
    }
    // An overflowing value such as "99999999999", or 0, gets the range message instead.
    if (error == std::errc::result_out_of_range || value < 1 || value > 65535) {
        return refuse(": the TCP port must be from 1 to 65535");
    }
    url.host = std::string(host);
    url.port = static_cast<int>(value);
    return url;
}

std::string_view SchemeName(PortScheme scheme) {
    return scheme == PortScheme::Rfc2217 ? "rfc2217" : "socket";
}

std::string CanonicalPortUrl(const PortUrl &url) {
    // A ':' in the host can only come from a bracketed address, so the brackets are put back and
    // the URL parses again.
    const std::string host = url.host.find(':') == std::string::npos
                                 ? AsciiLower(url.host)
                                 : "[" + AsciiLower(url.host) + "]";
    return std::string(SchemeName(url.scheme)) + "://" + host + ":" + std::to_string(url.port);
}

} // namespace pelmora
