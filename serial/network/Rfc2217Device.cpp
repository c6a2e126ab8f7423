/*
 * Drives an RFC 2217 port. The Telnet data path carries the link's bytes and hands each COM port
 * subnegotiation value to the control object, which sends its commands through that path and waits
 * for the answers. The open agrees the option, sets the line and purges both buffers. A rate
 * change sends the one rate and purges only what the instrument sent.
 */
#include "serial/network/Rfc2217Device.h"

#include "serial/network/NetworkBounds.h"

namespace pelmora {

using namespace network_bounds;

Rfc2217Device::Rfc2217Device(std::unique_ptr<ByteStream> stream, TickClock clock,
                             DeviceEventSink sink)
    : NetworkDevice(std::move(stream), std::move(clock), std::move(sink)),
      m_path(Link(), [this](const std::string &value) { m_control.Take(value); }),
      m_control(m_path) {}

bool Rfc2217Device::Negotiate(int baudRate, const TickDeadline &open, OpenError &error) {
    if (!m_control.Agree(open.Within(kComPortAgreed), error)) {
        return false;
    }
    // One deadline covers both the settings and the rate answer; each step is also held within
    // what remains of the open's deadline.
    const TickDeadline settings = open.Within(kRateAnswer);
    // The && chain stops at the first step that fails, leaving that step's reason in error. The
    // purge comes last, so nothing the server sent before its purge answer is taken for the
    // instrument's.
    return m_control.Send({rfc2217::CommandValue(rfc2217::kSignature, std::string_view()),
                           rfc2217::SetBaudRateValue(static_cast<std::uint32_t>(baudRate)),
                           rfc2217::CommandValue(rfc2217::kSetDataSize, rfc2217::kDataBits8),
                           rfc2217::CommandValue(rfc2217::kSetParity, rfc2217::kParityNone),
                           rfc2217::CommandValue(rfc2217::kSetStopSize, rfc2217::kStopBits1),
                           rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kNoFlowControl),
                           rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kDtrOn),
                           rfc2217::CommandValue(rfc2217::kSetControl, rfc2217::kRtsOn)},
                          settings, error) &&
           m_control.AwaitRate(baudRate, settings, error) &&
           m_control.Purge(rfc2217::kPurgeBothBuffers, open.Within(kPurgeAnswer), error);
}

RateChange Rfc2217Device::ChangeRate(int baudRate, OpenError &error) {
    const TickDeadline change = Link().Deadline(kRateChange);
    const TickDeadline answer = change.Within(kRateAnswer);
    // Both are cleared before the new rate is sent, so what arrived before the change is not read
    // as coming after it.
    m_path.DropData();
    m_path.ForgetServerText();
    // Only what the instrument sent is purged: the lines sent before the change may still be
    // on their way to it, as they are on a local port.
    return m_control.Send({rfc2217::SetBaudRateValue(static_cast<std::uint32_t>(baudRate))}, answer,
                          error) &&
                   m_control.AwaitRate(baudRate, answer, error) &&
                   m_control.Purge(rfc2217::kPurgeReceiveBuffer, change.Within(kPurgeAnswer), error)
               ? RateChange::Done
               : RateChange::Failed;
}

} // namespace pelmora
