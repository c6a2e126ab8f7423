#include "tools/cli/reports/TraceWriter.h"

#include "text/OutsideText.h"
#include "tools/cli/platform/Terminal.h"
#include "tools/cli/reports/ProgramOutput.h"

#include <cerrno>

namespace pelmora::cli {

namespace {

// How the port ends each trace line; bytes from the wire inside a line are escaped, so this
// pair only ever comes at the end.
constexpr std::string_view kPortLineEnd = "\r\n";

} // namespace

TraceWriter::~TraceWriter() {
    if (m_file && std::fclose(m_file.release()) != 0 && !m_failed) {
        Failed(errno);
    }
}

std::optional<std::string> TraceWriter::Attach(CComPort &port,
                                               const std::optional<std::string> &target) {
    if (!target) {
        return std::nullopt;
    }
    if (!target->empty()) {
        std::string problem;
        m_file.reset(OpenTraceFile(*target, problem));
        if (!m_file) {
            return "cannot write the trace to '" + *target + "': " + problem;
        }
        m_path = *target;
    }
    port.SetTraceSink([this](std::string_view piece) { Take(piece); });
    port.m_bTrace = true;
    return std::nullopt;
}

void TraceWriter::Take(std::string_view piece) {
    m_line += piece;
    if (!m_line.ends_with(kPortLineEnd)) {
        return;
    }
    m_line.resize(m_line.size() - kPortLineEnd.size());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - m_start)
                        .count();
    std::FILE *out = m_file ? m_file.get() : stderr;
    // A trace on standard error is checked with the rest of it at the end.
    if ((std::fprintf(out, "%6lld ms  %s\n", static_cast<long long>(ms), m_line.c_str()) < 0 ||
         std::fflush(out) != 0) &&
        m_file && !m_failed) {
        Failed(errno);
    }
    m_line.clear();
}

void TraceWriter::Failed(int error) {
    m_failed = true;
    NoteOutputFailure("the trace to '" + EscapeOutsideTextForPeople(m_path) + "'", error);
}

} // namespace pelmora::cli
