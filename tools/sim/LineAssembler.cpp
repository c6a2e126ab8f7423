/*
 * Splits received bytes into lines and transcript records in three stages: m_partial collects the
 * line not yet ended, m_open holds the record whose '\r' has come and that may still take line
 * feeds, and m_finished queues closed records until TakeFinished hands them over. Any byte other
 * than a line feed closes the open record before it is handled.
 */
#include "tools/sim/LineAssembler.h"

#include "serial/LineLimit.h"

#include <utility>

namespace pelmora::sim {

std::optional<std::string> LineAssembler::Feed(char byte, int baud) {
    if (byte == '\n' && m_open) {
        // Bounded like a line: a stream of line feeds must not grow the record for ever.
        if (m_openLineFeeds < kMaxLineBytes) {
            m_open->bytes += byte;
            ++m_openLineFeeds;
        }
        return std::nullopt;
    }
    CloseOpenRecord();
    if (byte != '\r') {
        if (m_partial.size() < kMaxLineBytes) {
            m_partial += byte;
            m_partialBaud = baud;
        }
        return std::nullopt;
    }
    // The '\r' is kept even when the line is already full, so a record may hold kMaxLineBytes plus
    // one byte before its line feeds.
    m_partial += byte;
    m_partialBaud = baud;
    std::string text;
    for (const char c : m_partial)
        if (c != '\r' && c != '\n')
            text += c;
    // Example: 'A' then '\r' returns "A" and opens the record "A\r", stamped with the baud given
    // with the '\r'.
    m_open = Record{baud, std::move(m_partial)};
    m_openLineFeeds = 0;
    m_partial.clear();
    return text;
}

void LineAssembler::CloseOpenRecord() {
    if (m_open) {
        m_finished.push_back(std::move(*m_open));
        m_open.reset();
    }
}

void LineAssembler::CloseAll() {
    CloseOpenRecord();
    if (!m_partial.empty()) {
        m_finished.push_back(Record{m_partialBaud, std::move(m_partial)});
        m_partial.clear();
    }
}

std::vector<LineAssembler::Record> LineAssembler::TakeFinished() {
    return std::exchange(m_finished, {});
}

} // namespace pelmora::sim
