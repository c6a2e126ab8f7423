// Which backend opens a port, by the port's form; the same on every OS.
#include "serial/SerialBackend.h"
#include "serial/network/NetworkPort.h"
#include "serial/network/PortUrl.h"

namespace pelmora {

namespace {

// Routes each Open by the port text alone: text without URL form goes to the device backend, and a
// URL is checked here before it goes to the network backend.
class PortFormBackend final : public SerialBackend {
public:
    PortFormBackend(std::unique_ptr<SerialBackend> device, std::unique_ptr<SerialBackend> network)
        : m_device(std::move(device)), m_network(std::move(network)) {}

    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        if (!HasUrlForm(devicePath)) {
            return m_device->Open(devicePath, baudRate, error);
        }
        std::string problem;
        // A malformed URL fails as BadPortName with ParsePortUrl's sentence, before the network
        // backend is asked; the parsed parts are dropped, and the network backend gets the whole
        // text.
        if (!ParsePortUrl(devicePath, problem)) {
            error = {OpenErrorKind::BadPortName, 0, problem};
            return nullptr;
        }
        return m_network->Open(devicePath, baudRate, error);
    }

    // Both backends get the same sink, so events from either kind of port reach one place.
    void SetEventSink(const DeviceEventSink &sink) override {
        m_device->SetEventSink(sink);
        m_network->SetEventSink(sink);
    }

private:
    std::unique_ptr<SerialBackend> m_device;
    std::unique_ptr<SerialBackend> m_network;
};

} // namespace

std::unique_ptr<SerialBackend> MakePortFormBackend(std::unique_ptr<SerialBackend> device,
                                                   std::unique_ptr<SerialBackend> network) {
    return std::make_unique<PortFormBackend>(std::move(device), std::move(network));
}

std::unique_ptr<SerialBackend> MakePlatformSerialBackend() {
    return MakePortFormBackend(MakeOsSerialBackend(), MakeNetworkSerialBackend());
}

} // namespace pelmora
