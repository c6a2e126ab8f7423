/*
 * Parses the memory commands' comma-separated decimal fields and answers them from a sparse map of
 * written cells. Cells not in the map fall back to the profile's fill byte or to the low byte of
 * their address. The constructor lays the preset bytes into the same map, so presets and writes
 * read back alike. Read numbers its well-formed reads from 1, and that number picks which reads go
 * unanswered or get their length changed; a malformed read does not use up a number.
 */
#include "tools/sim/SimMemory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace pelmora::sim {

namespace {

// The largest read the protocol asks for in one command.
constexpr int kMaxReadBytes = 64;

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool ParseDecimal(std::string_view text, int &value) {
    text = TrimSpaces(text);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // At least one digit and nothing after it: "12x" and "" fail, while a leading '-' is accepted
    // by from_chars.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// "a, n, f": three decimal fields separated by commas.
bool ParseFields(std::string_view text, int (&fields)[3]) {
    for (int i = 0; i < 3; ++i) {
        const auto comma = text.find(',');
        // Only the third field may lack a following comma: "1,2" fails at the second field, and
        // "1,2,3,4" fails because the third still finds a comma.
        if ((comma == std::string_view::npos) != (i == 2))
            return false;
        if (!ParseDecimal(text.substr(0, comma), fields[i]))
            return false;
        if (comma != std::string_view::npos)
            text.remove_prefix(comma + 1);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Upper-casing lets 'a'..'f' and 'A'..'F' count alike; any other character gives -1.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

} // namespace

SimMemory::SimMemory(MemoryProfile profile) : m_profile(std::move(profile)) {
    for (const auto &[address, bytes] : m_profile.preset)
        for (size_t k = 0; k < bytes.size(); ++k)
            m_written[address + static_cast<long long>(k)] = bytes[k];
}

std::optional<std::string> SimMemory::Read(std::string_view text) {
    int fields[3];
    if (!ParseFields(text, fields) || fields[1] < 1 || fields[1] > kMaxReadBytes)
        return std::nullopt;
    m_lastField = fields[2];
    const int readNumber = ++m_reads;
    // The number is taken before this check, so a skipped read still uses up its number.
    if (m_profile.unansweredReads.contains(readNumber))
        return std::nullopt;
    if (m_profile.readReply)
        return *m_profile.readReply;
    const char *digits = m_profile.lowerCaseHex ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string reply;
    for (int k = 0; k < fields[1]; ++k) {
        // Bytes go out from address a upward, each as two digits with the high nibble first; e.g.
        // with no fill and nothing written, "10, 2, 0" gives "0A0B".
        const unsigned char byte = Cell(static_cast<long long>(fields[0]) + k);
        reply += digits[byte >> 4];
        reply += digits[byte & 0x0F];
    }
    if (const auto change = m_profile.readLengthChanges.find(readNumber);
        change != m_profile.readLengthChanges.end()) {
        // A cut never goes below empty: -6 on "0A0B" leaves "", while +2 gives "0A0B00".
        if (change->second < 0)
            reply.resize(reply.size() -
                         std::min(reply.size(), static_cast<size_t>(-change->second)));
        else
            reply.append(static_cast<size_t>(change->second), '0');
    }
    return reply;
}

void SimMemory::Write(std::string_view text) {
    int fields[3];
    if (!ParseFields(text, fields) || fields[1] < 0 || fields[1] > 255)
        return;
    m_lastField = fields[2];
    // A later write to the same address replaces the earlier value.
    m_written[fields[0]] = static_cast<unsigned char>(fields[1]);
}

unsigned char SimMemory::Cell(long long address) const {
    if (const auto written = m_written.find(address); written != m_written.end())
        return written->second;
    return m_profile.fill ? *m_profile.fill : static_cast<unsigned char>(address & 0xFF);
}

bool ParseMemoryPreset(std::string_view text, int &address, std::vector<unsigned char> &bytes) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || !ParseDecimal(text.substr(0, equals), address))
        return false;
    const std::string_view hex = text.substr(equals + 1);
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

} // namespace pelmora::sim
