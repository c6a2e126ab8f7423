#pragma once

#include "serial/network/NetworkDevice.h"

namespace pelmora {

// A "socket://HOST:PORT" port: raw TCP, every byte the instrument's both ways, at the rate the
// server has set for its line.
class RawTcpDevice final : public NetworkDevice {
public:
    RawTcpDevice(std::unique_ptr<ByteStream> stream, TickClock clock, DeviceEventSink sink)
        : NetworkDevice(std::move(stream), std::move(clock), std::move(sink)) {}
    ~RawTcpDevice() override { Flush(); }

    // The open after the connect: a server that closes the connection at once (one that serves
    // another client says so first) fails it; what it sent otherwise is the instrument's.
    bool Settle(const TickDeadline &open, OpenError &error);

    // The rate of a raw port is the server's; the connection stays as it is.
    RateChange ChangeRate(int baudRate, OpenError &error) override;
    bool RateIsTheServers() const override { return true; }

private:
    void Pump() override;
};

} // namespace pelmora
