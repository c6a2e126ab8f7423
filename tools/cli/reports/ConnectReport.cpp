/*
 * Turns the outcome of a connection search into sentences on standard error for a person.
 * ReportNotConnected chooses between the reason an open failed and the not-found text. For
 * not-found, PrintHeard writes one DescribeHeard line per attempt: the attempt is classified, and
 * at most kShownBytes of what it gave back are shown, escaped. RateIsTheServers looks at the
 * address's scheme, so that a raw TCP port speaks of its server's rate instead of a baud number.
 */
#include "tools/cli/reports/ConnectReport.h"

#include "instrument/ResetMessages.h"
#include "serial/network/PortUrl.h"
#include "text/OutsideText.h"

#include <algorithm>
#include <iostream>

namespace pelmora::cli {

namespace {

// Enough of an instrument's bytes to recognise them; the rest is left out.
constexpr size_t kShownBytes = 120;

// The bytes escaped, at most kShownBytes of them, with "..." when some were left out.
std::string Shown(const std::string &bytes) {
    const std::string shown =
        EscapeOutsideTextForPeople(std::string_view(bytes).substr(0, kShownBytes));
    // The cut is made on the raw bytes before escaping, so the text shown can be longer than 120
    // characters; 200 bytes give the first 120 and "...", while exactly 120 give no "...".
    return bytes.size() > kShownBytes ? shown + "..." : shown;
}

// Everything the attempt received, its lines run together.
std::string AllHeard(const ConnectionAttempt &attempt) {
    std::string all;
    for (const std::string &line : attempt.drained) {
        all += line;
    }
    // The reply is appended after the drained lines, and the byte count given for NotText is the
    // size of this whole string.
    return all + attempt.reply;
}

} // namespace

bool RateIsTheServers(const std::string &address) {
    return SchemeOf(address) == PortScheme::Socket;
}

std::string RateForPeople(int baudRate, const std::string &address) {
    return RateIsTheServers(address) ? "the server's rate" : std::to_string(baudRate) + " baud";
}

std::string FoundAt(const ConnectionAttempt &attempt, const std::string &address) {
    return (RateIsTheServers(address) ? "at the server's rate"
                                      : std::to_string(attempt.baudRate) + " baud") +
           ": " + EscapeOutsideTextForPeople(attempt.reply);
}

std::string DescribeHeard(const ConnectionAttempt &attempt, const std::string &address) {
    const std::string at = "At " + RateForPeople(attempt.baudRate, address) + ": ";
    // The Identity case, and any value outside the four named kinds, falls through to the line
    // after the switch, which quotes the reply as an identity that was not accepted.
    switch (ClassifyHeard(attempt)) {
    case HeardKind::Nothing:
        return at + "nothing was heard.";
    case HeardKind::NotText: {
        const std::string all = AllHeard(attempt);
        return at + std::to_string(all.size()) + " bytes that are not text (" + Shown(all) +
               "), as from a device set to another baud rate.";
    }
    case HeardKind::OtherLines:
        // Only the first drained line is quoted, cut to kShownBytes; the others are only counted.
        return at + "no answer to *IDN?, only " + std::to_string(attempt.drained.size()) +
               " other line(s), the first \"" + Shown(attempt.drained.front()) + "\".";
    case HeardKind::Identity:
        break;
    }
    return at + "\"" + Shown(attempt.reply) + "\", not a Tamrik or Orvandell instrument.";
}

void PrintHeard(const ConnectResult &result, const std::string &address) {
    for (const ConnectionAttempt &attempt : result.attempts) {
        std::cerr << DescribeHeard(attempt, address) << '\n';
    }
    // A raw TCP port's rate is fixed on the server: the search at two rates cannot change it.
    if (RateIsTheServers(address)) {
        std::cerr << "The rate of a raw TCP port (socket://) is set on the device server, not "
                     "here: set it to the instrument's rate, or serve the port with RFC 2217 "
                     "(rfc2217://).\n";
    }
}

void ReportNotConnected(const CComPort &port, const ConnectResult &result) {
    if (result.status == ConnectStatus::NotFound) {
        std::cerr << reset_messages::kNotFound << '\n';
        PrintHeard(result, port.LastDevicePath());
    } else if (result.status != ConnectStatus::Connected) {
        std::cerr << DescribeOpenError(port.LastOpenError(), port.LastDevicePath()) << '\n';
    }
}

} // namespace pelmora::cli
