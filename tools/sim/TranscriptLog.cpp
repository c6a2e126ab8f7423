/*
 * Writes transcript records a piece at a time: WriteOpen starts a record with its baud and a tab,
 * then appends only the escaped bytes beyond those already written, and Write completes the record
 * with a newline. Every write is flushed.
 */
#include "tools/sim/TranscriptLog.h"

#include "text/TraceText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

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

void TranscriptLog::WriteOpen(const LineAssembler::Record &record) {
    if (!m_file)
        return;
    if (!m_openStarted) {
        std::fprintf(m_file, "%d\t", record.baud);
        m_openStarted = true;
        m_openBytesWritten = 0;
    }
    const std::string_view bytes(record.bytes);
    // Example: with "A\r" already written, the record "A\r\n" passes only "\n" to EscapeForTrace;
    // std::min keeps a shorter record from overrunning.
    std::fputs(EscapeForTrace(bytes.substr(std::min(m_openBytesWritten, bytes.size()))).c_str(),
               m_file);
    m_openBytesWritten = bytes.size();
    std::fflush(m_file);
}

void TranscriptLog::Write(const LineAssembler::Record &record) {
    if (!m_file)
        return;
    WriteOpen(record);
    std::fputc('\n', m_file);
    std::fflush(m_file);
    m_openStarted = false;
}

} // namespace pelmora::sim
