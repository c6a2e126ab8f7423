// The ports file's format, without the file itself: what each line says, or why it is skipped.
#include "serial/PortsFile.h"

#include "serial/OutsideText.h"
#include "serial/PortNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace pelmora {

namespace {

// Fields are split on spaces and tabs only; a '\r' ending a line is removed separately in
// ParsePortsFile.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Compared with the lowercased text before "://", so a scheme in any case matches.
constexpr std::string_view kSchemes[] = {"rfc2217", "socket"};
// Text of the file quoted in a reason is cut to this many bytes.
constexpr std::size_t kMaxQuoted = 60;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Text of the file as a reason shows it: escaped once, and cut when long.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    // Cut before escaping, so no escape sequence is split: a 61-byte field shows its first 60
    // bytes, then "...".
    quoted += EscapeOutsideTextForPeople(text.substr(0, kMaxQuoted));
    quoted += text.size() > kMaxQuoted ? "...'" : "'";
    return quoted;
}

// The next blank-separated field of rest, taken off its front.
std::string_view TakeField(std::string_view &rest) {
    const auto begin = rest.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(begin);
    // The last field has no blank after it: min turns npos into the field's length.
    const auto end = std::min(rest.find_first_of(kBlanks), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

// n of "COM<n>" (any case, 1-255, no leading zero).
std::optional<int> PortNumberOfName(std::string_view name) {
    // The '0' test rejects "COM0" and "COM01", which from_chars alone would read as 0 and 1; the
    // prefix test ignores case, so "com7" gives 7.
    if (name.size() < 4 || Lower(name.substr(0, 3)) != "com" || name[3] == '0') {
        return std::nullopt;
    }
    int n = 0;
    const char *last = name.data() + name.size();
    const auto [end, error] = std::from_chars(name.data() + 3, last, n);
    // end must reach the last byte, so "COM7a" fails.
    if (error != std::errc() || end != last || !IsPortNumber(n)) {
        return std::nullopt;
    }
    return n;
}

bool IsHostNameChar(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
}

bool IsBracketedAddressChar(unsigned char c) {
    return std::isxdigit(c) != 0 || c == ':' || c == '.';
}

} // namespace

bool LooksLikeUrl(std::string_view text) {
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0 ||
        std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    return std::all_of(
        text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
        [](unsigned char c) { return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.'; });
}

std::optional<std::string> NetworkUrlProblem(std::string_view url) {
    const auto colon = url.find("://");
    // With no "://" the scheme is empty and matches no entry, so past that check colon is always a
    // real position.
    const std::string scheme = colon == std::string_view::npos ? "" : Lower(url.substr(0, colon));
    if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes)) {
        return Quoted(url) +
               " is not a network port: use rfc2217://HOST:PORT or socket://HOST:PORT";
    }
    const std::string_view rest = url.substr(colon + 3);
    std::string_view host;
    std::string_view port;
    if (rest.starts_with('[')) {
        // An IPv6 address: [2001:db8::7]:4001.
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            return Quoted(url) + " has an unclosed '[' in its host";
        }
        host = rest.substr(1, close - 1);
        // "[::1]" with nothing after ']' passes this test and fails further on for having no port.
        if (close + 1 < rest.size() && rest[close + 1] != ':') {
            return Quoted(url) + ": a ':' and the TCP port must follow the host";
        }
        port = close + 1 < rest.size() ? rest.substr(close + 2) : std::string_view();
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsBracketedAddressChar)) {
            return Quoted(url) + " has no valid address between '[' and ']'";
        }
    } else {
        const auto lastColon = rest.rfind(':');
        host = rest.substr(0, lastColon);
        port =
            lastColon == std::string_view::npos ? std::string_view() : rest.substr(lastColon + 1);
        if (host.empty()) {
            return Quoted(url) + " names no host";
        }
        if (!std::all_of(host.begin(), host.end(), IsHostNameChar)) {
            return Quoted(url) + " has a host that is neither a name nor an address";
        }
    }
    if (port.empty()) {
        return Quoted(url) + " names no TCP port: add ':PORT'";
    }
    unsigned value = 0;
    // Unsigned from_chars takes no sign, so "-1" and "+1" stop at once and fail the end test, as
    // does "80x"; "99999999999" is read to its end but out of range, and gets the range message
    // instead.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (end != port.data() + port.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return Quoted(url) + ": the TCP port must be a number, with nothing after it";
    }
    if (error == std::errc::result_out_of_range || value < 1 || value > 65535) {
        return Quoted(url) + ": the TCP port must be from 1 to 65535";
    }
    return std::nullopt;
}

ParsedPortsFile ParsePortsFile(std::string_view text) {
    ParsedPortsFile parsed;
    if (text.starts_with(kUtf8Bom)) {
        text.remove_prefix(kUtf8Bom.size()); // as editors on Windows save UTF-8
    }
    // Each port number with the first line that named it with a valid URL, for the duplicate
    // message.
    std::map<int, int> lineOfNumber;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // min turns npos into the text's size for a last line without '\n', and the next min keeps
        // remove_prefix in range there.
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines ending in "\r\n" lose the '\r' too, so it never ends a field.
        if (rest.ends_with('\r')) {
            rest.remove_suffix(1);
        }
        const std::string_view name = TakeField(rest);
        // Blank lines and lines whose first field starts with '#' are skipped without a problem; a
        // '#' after the first field is kept as text.
        if (name.empty() || name.starts_with('#')) {
            continue;
        }
        // Each problem ends the line's handling, so a line gives at most one problem and never
        // both a problem and an entry.
        const std::optional<int> number = PortNumberOfName(name);
        if (!number) {
            parsed.problems.push_back(
                {lineNumber, Quoted(name) + " is not a port name: use COM1 to COM255"});
            continue;
        }
        const std::string_view url = TakeField(rest);
        if (url.empty()) {
            parsed.problems.push_back({lineNumber, PortName(*number) + " has no URL"});
            continue;
        }
        if (std::optional<std::string> problem = NetworkUrlProblem(url)) {
            parsed.problems.push_back({lineNumber, std::move(*problem)});
            continue;
        }
        const auto [first, isNew] = lineOfNumber.emplace(*number, lineNumber);
        if (!isNew) {
            parsed.problems.push_back({lineNumber, PortName(*number) + " is named on line " +
                                                       std::to_string(first->second) + " already"});
            continue;
        }
        const auto scheme = url.find(':');
        parsed.entries.push_back({*number,
                                  Lower(url.substr(0, scheme)) + std::string(url.substr(scheme)),
                                  SanitiseText(rest), lineNumber});
    }
    return parsed;
}

} // namespace pelmora
