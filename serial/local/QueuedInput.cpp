/*
 * Finds a device's input either by asking its queue before each read or, once queries are given
 * up, by reading blind into m_arrived and handing bytes out from there. Query is the one place
 * that turns a failed query into a gone port or into blind reading. BytesWaiting, Read and
 * WaitForInput each branch on those flags, so blind reading, once set, decides every later call.
 */
#include "serial/local/QueuedInput.h"

#include <algorithm>
#include <cstring>

namespace pelmora {

namespace {

// Whole milliseconds from now to the deadline, rounded up so that a wait reaches it.
int MillisecondsUntil(std::chrono::steady_clock::time_point now,
                      std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // Rounding up means 2.3 ms left gives 3, so a wait does not end just short of the deadline; a
    // past deadline gives zero or less, which callers take as no time left.
    return static_cast<int>(ceil<milliseconds>(deadline - now).count());
}

constexpr int kBlindReadBytes = 256;

} // namespace

ReadResult QueuedInput::BytesWaiting() {
    if (m_gone) {
        return {IoStatus::Lost, 0};
    }
    if (!m_readsBlind) {
        return Query();
    }
    if (m_arrived.empty()) {
        // Blind, bytes can be counted only by reading them: a read that returns at once fills the
        // buffer, and its failure or loss is what the caller sees.
        const ReadResult filled = FillBlind(0);
        if (filled.status != IoStatus::Done) {
            return filled;
        }
    }
    return {IoStatus::Done, static_cast<int>(m_arrived.size())};
}

ReadResult QueuedInput::Read(char *buffer, int maxCount, int waitMs) {
    // Only blind reading fills m_arrived, so a port still asking its queue, with nothing buffered,
    // reads from the device directly.
    if (!m_readsBlind && m_arrived.empty()) {
        return m_calls.ReadQueued(buffer, maxCount, waitMs);
    }
    const auto count = std::min(m_arrived.size(), static_cast<std::size_t>(std::max(maxCount, 0)));
    std::memcpy(buffer, m_arrived.data(), count);
    m_arrived.erase(0, count);
    return {IoStatus::Done, static_cast<int>(count)};
}

void QueuedInput::WaitForInput(std::chrono::steady_clock::time_point deadline) {
    for (auto now = m_calls.Now(); now < deadline; now = m_calls.Now()) {
        if (m_readsBlind) {
            WaitBlind(deadline);
            return;
        }
        const ReadResult queued = Query();
        if (queued.status == IoStatus::Lost || queued.count > 0) {
            return;
        }
        // Query may have just turned the port blind; the next round then waits through WaitBlind
        // instead of pausing here.
        if (m_readsBlind) {
            continue;
        }
        // A failing query is asked again after a pause, never at once: a wait must not spin.
        const int pause = queued.status == IoStatus::Failed ? kFailurePauseMs : 1;
        const int left = MillisecondsUntil(m_calls.Now(), deadline);
        if (left > 0) {
            m_calls.Pause(std::min(pause, left));
        }
    }
}

ReadResult QueuedInput::Query() {
    const QueueAnswer answer = m_calls.QueryQueue();
    if (answer.ok) {
        m_queriesWorked = true;
        m_failuresInARow = 0;
        return {IoStatus::Done, std::max(answer.count, 0)};
    }
    if (m_calls.MeansGone(answer.error)) {
        m_gone = true;
        return {IoStatus::Lost, 0};
    }
    if (CountFailure(answer.error)) {
        m_readsBlind = true;
        return BytesWaiting();
    }
    return {IoStatus::Failed, 0};
}

bool QueuedInput::CountFailure(unsigned long error) {
    // The run grows only with the same error: errors 5, 5, 5 count 1, 2, 3 and turn a port whose
    // queries never worked blind at the third, while 5, 6, 5 count 1, 1, 1.
    m_failuresInARow = m_failuresInARow > 0 && error == m_lastError ? m_failuresInARow + 1 : 1;
    m_lastError = error;
    return !m_queriesWorked && m_failuresInARow >= kFailuresBeforeReadingBlind;
}

ReadResult QueuedInput::FillBlind(int waitMs) {
    char bytes[kBlindReadBytes];
    const ReadResult read = m_calls.ReadArriving(bytes, kBlindReadBytes, waitMs);
    if (read.status == IoStatus::Lost) {
        m_gone = true;
        return read;
    }
    m_arrived.append(bytes, static_cast<std::size_t>(std::clamp(read.count, 0, kBlindReadBytes)));
    // A failure is passed on only when nothing is buffered; bytes already waiting are reported as
    // Done.
    if (read.status == IoStatus::Failed && m_arrived.empty()) {
        return read;
    }
    return {IoStatus::Done, static_cast<int>(m_arrived.size())};
}

void QueuedInput::WaitBlind(std::chrono::steady_clock::time_point deadline) {
    for (auto now = m_calls.Now(); m_arrived.empty() && !m_gone && now < deadline;
         now = m_calls.Now()) {
        const ReadResult read = FillBlind(MillisecondsUntil(now, deadline));
        if (!m_arrived.empty() || m_gone) {
            return;
        }
        // A read that failed, or that ended early without a byte, is not repeated at once.
        const int pause = read.status == IoStatus::Failed ? kFailurePauseMs : 1;
        const int left = MillisecondsUntil(m_calls.Now(), deadline);
        if (left > 0) {
            m_calls.Pause(std::min(pause, left));
        }
    }
}

} // namespace pelmora
