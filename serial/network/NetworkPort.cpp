// Network ports behind the serial backend interface: the URL says which kind of device to make,
// and the open makes one deadline at its start that the connect and the device's own open
// share.
#include "serial/network/NetworkPort.h"

#include "serial/network/PortUrl.h"
#include "serial/network/RawTcpDevice.h"
#include "serial/network/Rfc2217Device.h"
#include "text/TraceText.h"

#include <optional>

namespace pelmora {

namespace {

using namespace network_bounds;

// This backend parses the port URL, makes one deadline for the whole open, connects, and hands the
// stream to the device kind that the scheme chose.
class NetworkBackend final : public SerialBackend {
public:
    NetworkBackend(NetworkConnector connect, TickClock clock)
        : m_connect(std::move(connect)), m_clock(std::move(clock)) {}

    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        std::string problem;
        const std::optional<PortUrl> url = ParsePortUrl(devicePath, problem);
        if (!url) {
            error = {OpenErrorKind::BadPortName, 0, problem};
            return nullptr;
        }
        const bool telnet = url->scheme == PortScheme::Rfc2217;
        // The whole open shares one budget: kConnect + kComPortAgreed + kRateAnswer + kPurgeAnswer
        // = 8300 ticks for RFC 2217, and kConnect + kRawSettle = 3100 for raw TCP.
        const TickDeadline open(m_clock.now, telnet ? kRfc2217Open : kRawOpen);
        // The connect takes at most kConnect of the budget, and what remains goes to the device's
        // own open.
        std::unique_ptr<ByteStream> stream =
            m_connect(url->host, url->port, open.Within(kConnect), error);
        if (!stream) {
            return nullptr;
        }
        // With no sink set, events are not reported.
        if (m_sink) {
            m_sink("Network: connected to " + EscapeForTrace(url->host) + " port " +
                   std::to_string(url->port) + ".\r\n");
        }
        if (telnet) {
            auto device = std::make_unique<Rfc2217Device>(std::move(stream), m_clock, m_sink);
            // A failed negotiation destroys the device along with its connection, and returns null
            // with `error` filled.
            return device->Negotiate(baudRate, open, error) ? std::move(device) : nullptr;
        }
        auto device = std::make_unique<RawTcpDevice>(std::move(stream), m_clock, m_sink);
        return device->Settle(open, error) ? std::move(device) : nullptr;
    }

    // The sink is passed to the devices opened after this call.
    void SetEventSink(const DeviceEventSink &sink) override { m_sink = sink; }

private:
    NetworkConnector m_connect;
    TickClock m_clock;
    DeviceEventSink m_sink;
};

} // namespace

std::unique_ptr<SerialBackend> MakeNetworkSerialBackend(NetworkConnector connect, TickClock clock) {
    return std::make_unique<NetworkBackend>(std::move(connect), std::move(clock));
}

std::unique_ptr<SerialBackend> MakeNetworkSerialBackend() {
    return MakeNetworkSerialBackend(
        [](const std::string &host, int port, const TickDeadline &deadline, OpenError &error) {
            return std::unique_ptr<ByteStream>(TcpSocket::Connect(host, port, deadline, error));
        },
        SystemTickClock());
}

} // namespace pelmora
