#pragma once

#include "serial/network/ComPortControl.h"
#include "serial/network/NetworkDevice.h"
#include "serial/network/TelnetDataPath.h"

namespace pelmora {

// An "rfc2217://HOST:PORT" port: Telnet with COM port control, the line set by the client.
class Rfc2217Device final : public NetworkDevice {
public:
    Rfc2217Device(std::unique_ptr<ByteStream> stream, TickClock clock, DeviceEventSink sink);
    ~Rfc2217Device() override { Flush(); }

    // The open after the connect: COM port control agreed, the line set, the server's buffers
    // purged, each step within what remains of the open's deadline. Nothing the server sent
    // before its purge answer is taken for the instrument's.
    bool Negotiate(int baudRate, const TickDeadline &open, OpenError &error);

    // A new rate on the open connection: its answer, then the purge of what the instrument
    // sent, within one deadline.
    RateChange ChangeRate(int baudRate, OpenError &error) override;

private:
    void AddToOutput(std::string &output, unsigned char byte) const override {
        TelnetDataPath::AddToOutput(output, byte);
    }
    void Pump() override { m_path.Pump(); }
    void SendPending(const TickDeadline &deadline) override { m_path.SendReplies(deadline); }
    IoStatus SendData(std::string_view bytes, const TickDeadline &deadline) override {
        return m_path.Send(bytes, deadline);
    }

    TelnetDataPath m_path;
    ComPortControl m_control;
};

} // namespace pelmora
