#include "tools/sim/Simulator.h"

#include "tools/sim/GarbledBytes.h"
#include "tools/sim/PtyPort.h"
#include "tools/sim/TranscriptLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {

// Before hanging up, the last line's line feeds are waited for until the client has been
// quiet this long. Other records stay open until the next byte or the stop: a client slowed
// between a line's '\r' and its '\n' must not have the '\n' counted to the next line.
constexpr std::chrono::milliseconds kRecordIdle{20};

} // namespace

Simulator::Simulator(const SimOptions &options, PtyPort &port, TranscriptLog &log)
    : m_options(options), m_port(port), m_log(log), m_instrument(options.profile) {}

int Simulator::Run(int stopFd) {
    while (true) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_port.MasterFd(), POLLIN, 0}};
        if (!m_output.empty())
            fds[1].events |= POLLOUT;
        const int ready = poll(fds, 2, PollTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            std::perror("pelmora-sim: poll");
            return 1;
        }
        if (fds[0].revents != 0) {
            // Whatever the client sent before the stop belongs in the transcript.
            pollfd in{m_port.MasterFd(), POLLIN, 0};
            while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN) && ReceiveAvailable()) {
            }
            break;
        }
        if (fds[1].revents & (POLLERR | POLLNVAL)) {
            std::fprintf(stderr, "pelmora-sim: the pseudo-terminal failed\n");
            return 1;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !ReceiveAvailable())
            return 1;
        // The port goes away once the last line, with its line feeds, is in.
        if (m_hangingUp &&
            (!m_lines.HasOpenRecord() || Clock::now() - m_lastByte >= RecordIdle())) {
            m_lines.CloseAll();
            WriteRecords();
            m_port.Close();
            return 0;
        }
        if (!m_hangingUp && m_options.recordIdleMs > 0 && m_lines.HasOpenRecord() &&
            Clock::now() - m_lastByte >= RecordIdle()) {
            m_lines.CloseOpenRecord();
            WriteRecords();
        }
        if (!SendDue())
            return 1;
    }
    m_lines.CloseAll();
    WriteRecords();
    return 0;
}

bool Simulator::ReceiveAvailable() {
    char buffer[4096];
    const ssize_t n = read(m_port.MasterFd(), buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0) {
        // The slave stays open in this process, so the master never hangs up by itself.
        std::fprintf(stderr, "pelmora-sim: reading the pseudo-terminal failed: %s\n",
                     n < 0 ? std::strerror(errno) : "end of file");
        return false;
    }
    m_lastByte = Clock::now();
    // The rate in force now stands for every line this chunk ends.
    const int baud = m_port.Baud();
    for (ssize_t i = 0; i < n; ++i) {
        const auto line = m_lines.Feed(buffer[i], baud);
        if (!line || m_hangingUp)
            continue;
        if (++m_linesReceived == m_options.hangupAfterLines) {
            m_hangingUp = true;
            continue;
        }
        QueueReply(m_instrument.Reply(*line), baud);
    }
    WriteRecords();
    return true;
}

void Simulator::QueueReply(std::string bytes, int baud) {
    if (baud != m_options.baud) {
        if (m_options.wrongRate == WrongRate::Silent)
            return;
        bytes = GarbleAtWrongRate(bytes);
    }
    if (bytes.empty())
        return;
    m_pending.push_back(
        {Clock::now() + std::chrono::milliseconds(m_options.replyDelayMs), std::move(bytes)});
}

bool Simulator::SendDue() {
    const auto now = Clock::now();
    while (!m_pending.empty() && m_pending.front().due <= now) {
        m_output += m_pending.front().bytes;
        m_pending.pop_front();
    }
    while (!m_output.empty()) {
        const ssize_t n = write(m_port.MasterFd(), m_output.data(), m_output.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true; // the client's input queue is full; POLLOUT says when it has room
        if (n < 0) {
            std::perror("pelmora-sim: writing the pseudo-terminal");
            return false;
        }
        m_output.erase(0, static_cast<size_t>(n));
    }
    return true;
}

std::chrono::milliseconds Simulator::RecordIdle() const {
    return m_options.recordIdleMs > 0 ? std::chrono::milliseconds(m_options.recordIdleMs)
                                      : kRecordIdle;
}

int Simulator::PollTimeoutMs() const {
    std::optional<Clock::time_point> wake;
    if (m_lines.HasOpenRecord() && (m_hangingUp || m_options.recordIdleMs > 0))
        wake = m_lastByte + RecordIdle();
    if (!m_pending.empty())
        wake = wake ? std::min(*wake, m_pending.front().due) : m_pending.front().due;
    if (!wake)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void Simulator::WriteRecords() {
    for (const auto &record : m_lines.TakeFinished())
        m_log.Write(record);
    // A line is in the log once it has ended, though line feeds may still join its record.
    if (const LineAssembler::Record *open = m_lines.OpenRecord())
        m_log.WriteOpen(*open);
}

} // namespace pelmora::sim
