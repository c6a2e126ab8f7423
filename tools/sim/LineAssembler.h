#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::sim {

// Cuts the received bytes into the lines the instrument answers, and into transcript
// records. A line ends at '\r'; line feeds that follow it still belong to its record, so
// the record stays open until another byte, an idle pause or the end closes it. A line keeps
// at most kMaxLineBytes before its '\r', and its record at most as many line feeds after it;
// the bytes beyond are dropped.
class LineAssembler {
public:
    struct Record {
        int baud = 0;      // the terminal's rate when the line ended
        std::string bytes; // as received, line ending included
    };

    // Takes one byte received while the terminal ran at `baud`. When it ends a line, returns
    // the line's text without the '\r' and without line feeds.
    std::optional<std::string> Feed(char byte, int baud);
    // No more line feeds are expected for the last line: its record is finished.
    void CloseOpenRecord();
    // Finishes everything, also bytes received after the last line ending.
    void CloseAll();
    bool HasOpenRecord() const { return m_open.has_value(); }
    // The record whose line has ended and that may still take line feeds; null when none.
    const Record *OpenRecord() const { return m_open ? &*m_open : nullptr; }
    // Finished records, oldest first; handing them over forgets them.
    std::vector<Record> TakeFinished();

private:
    std::string m_partial; // bytes of the line not yet ended
    int m_partialBaud = 0;
    std::optional<Record> m_open;
    std::size_t m_openLineFeeds = 0; // line feeds kept in the open record
    std::vector<Record> m_finished;
};

} // namespace pelmora::sim
