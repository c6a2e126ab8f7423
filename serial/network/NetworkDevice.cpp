/*
 * Holds what both kinds of network device share on top of a NetworkLink. Written bytes gather in
 * m_output in wire form and go out at a newline or at 512 bytes. Flush sends the kind's pending
 * control traffic first, then the output, within the write bound. Reads serve only what the kind's
 * Pump has already put into the link.
 */
#include "serial/network/NetworkDevice.h"

#include "serial/network/NetworkBounds.h"

#include <algorithm>

namespace pelmora {

namespace {

// Output is sent a line at a time (or at this size), not a packet per byte.
constexpr std::size_t kOutputBytes = 512;

} // namespace

NetworkDevice::NetworkDevice(std::unique_ptr<ByteStream> stream, TickClock clock,
                             DeviceEventSink sink)
    : m_link(std::move(stream), std::move(clock), std::move(sink)) {}

// It sends what is owed, takes in what has arrived, then discards everything the reader has not
// taken.
void NetworkDevice::Purge() {
    Flush();
    Pump();
    m_link.Clear();
}

IoStatus NetworkDevice::WriteByte(unsigned char byte) {
    if (m_link.Lost()) {
        return IoStatus::Lost;
    }
    AddToOutput(m_output, byte);
    // A line of text therefore travels as one send, ending at its '\n'.
    return byte == '\n' || m_output.size() >= kOutputBytes ? Flush() : IoStatus::Done;
}

ReadResult NetworkDevice::BytesWaiting() {
    // A lost link still reports its pending bytes, so data received before the server left can be
    // read.
    if (Flush() == IoStatus::Lost && m_link.Pending() == 0) {
        return {IoStatus::Lost, 0};
    }
    Pump();
    if (m_link.Pending() > 0) {
        return {IoStatus::Done, static_cast<int>(m_link.Pending())};
    }
    return {m_link.Lost() ? IoStatus::Lost : IoStatus::Done, 0};
}

// The wait is ignored, and the read returns only what is already pending; a negative maxCount
// counts as 0.
ReadResult NetworkDevice::Read(char *buffer, int maxCount, int /*waitMs*/) {
    const std::size_t count = m_link.Take(buffer, static_cast<std::size_t>(std::max(maxCount, 0)));
    return {IoStatus::Done, static_cast<int>(count)};
}

void NetworkDevice::WaitForInput(std::chrono::steady_clock::time_point until) {
    const TickDeadline deadline = m_link.Until(until);
    Flush();
    while (m_link.Pending() == 0 && !m_link.Lost() && !deadline.Passed()) {
        Wait(deadline);
    }
}

IoStatus NetworkDevice::Flush() {
    const TickDeadline deadline = m_link.Deadline(network_bounds::kWrite);
    SendPending(deadline);
    if (m_output.empty()) {
        return m_link.Lost() ? IoStatus::Lost : IoStatus::Done;
    }
    const IoStatus status = SendData(m_output, deadline);
    // The output is cleared even when sending failed, so a failed line is not resent.
    m_output.clear();
    return status;
}

void NetworkDevice::Wait(const TickDeadline &deadline) {
    m_link.WaitReadable(deadline);
    Pump();
    SendPending(deadline);
}

} // namespace pelmora
