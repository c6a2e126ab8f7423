#include "tools/sim/TranscriptLog.h"

#include "serial/TraceText.h"

#include <cerrno>
#include <cstring>

namespace pelmora::sim {

TranscriptLog::~TranscriptLog() {
    if (m_file)
        std::fclose(m_file);
}

bool TranscriptLog::Open(const std::string &path, std::string &error) {
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TranscriptLog::Write(const LineAssembler::Record &record) {
    if (!m_file)
        return;
    std::fprintf(m_file, "%d\t%s\n", record.baud, EscapeForTrace(record.bytes).c_str());
    std::fflush(m_file);
}

} // namespace pelmora::sim
