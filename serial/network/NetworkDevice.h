#pragma once

#include "serial/SerialBackend.h"
#include "serial/network/NetworkLink.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// A serial device at a network address, what its two kinds (RawTcpDevice, Rfc2217Device)
// share: output sent a line at a time within a write's bound, and the reader's side of the
// link. Each kind says how its data goes on the wire and comes off it.
class NetworkDevice : public SerialDevice {
public:
    NetworkDevice(const NetworkDevice &) = delete;
    NetworkDevice &operator=(const NetworkDevice &) = delete;

    void Purge() override;
    IoStatus WriteByte(unsigned char byte) override;
    ReadResult BytesWaiting() override;
    ReadResult Read(char *buffer, int maxCount, int waitMs) override;
    void WaitForInput(std::chrono::steady_clock::time_point until) override;

protected:
    NetworkDevice(std::unique_ptr<ByteStream> stream, TickClock clock, DeviceEventSink sink);

    NetworkLink &Link() { return m_link; }
    // Sends what waits to go, the output last, within a write's bound. A kind's destructor
    // calls it, so that no line is lost at the close.
    IoStatus Flush();
    // Waits until something arrives or the deadline, takes it in, and sends what that calls
    // for.
    void Wait(const TickDeadline &deadline);

    // Adds a byte of data to the output as the wire carries it.
    virtual void AddToOutput(std::string &output, unsigned char byte) const {
        output += static_cast<char>(byte);
    }
    // Takes in what has arrived.
    virtual void Pump() = 0;
    // Sends, by the deadline, what must go at each wait and before the data.
    virtual void SendPending(const TickDeadline & /*deadline*/) {}
    // Sends data by the deadline.
    virtual IoStatus SendData(std::string_view bytes, const TickDeadline &deadline) {
        return m_link.Send(bytes, deadline);
    }

private:
    NetworkLink m_link;
    std::string m_output; // data not yet sent, as the wire carries it
};

} // namespace pelmora
