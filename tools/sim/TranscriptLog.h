#pragma once

#include "tools/sim/LineAssembler.h"

#include <cstdio>
#include <string>

namespace pelmora::sim {

// The file of received lines: one record a line, "<baud>\t<escaped bytes>", written through
// at once so that whoever stops the simulator can read all of it.
class TranscriptLog {
public:
    TranscriptLog() = default;
    ~TranscriptLog();
    TranscriptLog(const TranscriptLog &) = delete;
    TranscriptLog &operator=(const TranscriptLog &) = delete;

    // Creates or empties the file; false with the reason in `error` on failure.
    bool Open(const std::string &path, std::string &error);
    // Does nothing while no file is open.
    void Write(const LineAssembler::Record &record);

private:
    std::FILE *m_file = nullptr;
};

} // namespace pelmora::sim
