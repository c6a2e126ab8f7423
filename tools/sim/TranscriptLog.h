#pragma once

#include "tools/sim/LineAssembler.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace pelmora::sim {

// The file of received lines: one record a line, "<baud>\t<escaped bytes>", written through
// at once so that whoever stops the simulator can read all of it. A record is written as soon
// as its line has ended; line feeds that still come are added to it, and the record's own
// line ends in the file when the record is finished. Only appended to, so that the file may
// also be a pipe.
class TranscriptLog {
public:
    TranscriptLog() = default;
    ~TranscriptLog();
    TranscriptLog(const TranscriptLog &) = delete;
    TranscriptLog &operator=(const TranscriptLog &) = delete;

    // Creates or empties the file; false with the reason in `error` on failure.
    bool Open(const std::string &path, std::string &error);
    // The record still open: what of it is not in the file yet is written. Does nothing while
    // no file is open, as Write.
    void WriteOpen(const LineAssembler::Record &record);
    // A finished record: the rest of it, when it was written open, and the end of its line.
    void Write(const LineAssembler::Record &record);

private:
    std::FILE *m_file = nullptr;
    std::size_t m_openBytesWritten = 0; // of the open record, once its start is written
    bool m_openStarted = false;
};

} // namespace pelmora::sim
