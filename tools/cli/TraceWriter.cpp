#include "tools/cli/TraceWriter.h"

#include <cerrno>
#include <cstring>

namespace pelmora::cli {

namespace {

// How the port ends each trace line; bytes from the wire inside a line are escaped, so this
// pair only ever comes at the end.
constexpr std::string_view kPortLineEnd = "\r\n";

} // namespace

std::optional<std::string> TraceWriter::Attach(CComPort &port,
                                               const std::optional<std::string> &target) {
    if (!target) {
        return std::nullopt;
    }
    if (!target->empty()) {
        m_file.reset(std::fopen(target->c_str(), "w"));
        if (!m_file) {
            return "cannot write the trace to '" + *target + "': " + std::strerror(errno);
        }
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
    std::fprintf(out, "%6lld ms  %s\n", static_cast<long long>(ms), m_line.c_str());
    std::fflush(out);
    m_line.clear();
}

} // namespace pelmora::cli
