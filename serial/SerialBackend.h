#pragma once

#include "serial/OpenError.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// What became of one platform call on an open device.
enum class IoStatus {
    Done,    // finished at once
    Pending, // the device did not take it at once; it was waited for
    Failed,  // failed; the port stays open
    Lost,    // the device went away; the port must close itself
};

struct ReadResult {
    IoStatus status = IoStatus::Done;
    int count = 0;
};

// What became of a new rate asked of an open device.
enum class RateChange {
    Unsupported, // the device takes a rate only when it is opened
    Done,
    Failed, // the reason is in the error; the device should be closed
};

// Where a backend says what happens on the way to a device (a network port's connection and
// negotiation): whole lines ending in "\r\n", outside bytes already escaped.
using DeviceEventSink = std::function<void(std::string_view)>;

// One open serial device. The only part of the serial link that speaks to the OS; the
// line assembly, the send loops, the open/closed state and the trace live in CComPort.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Ends pending work and empties both directions.
    virtual void Purge() = 0;
    // Writes one byte; waits at most 1000 ms for the device to take it.
    virtual IoStatus WriteByte(unsigned char byte) = 0;
    // Bytes waiting in the input queue (status Lost when the device has gone).
    virtual ReadResult BytesWaiting() = 0;
    // Reads up to maxCount bytes that are waiting; waitMs bounds a read still running.
    virtual ReadResult Read(char *buffer, int maxCount, int waitMs) = 0;
    // Blocks until input arrives, the device goes away, or the deadline passes.
    virtual void WaitForInput(std::chrono::steady_clock::time_point deadline) = 0;
    // Sets a new rate while the device stays open, where it can: a network port's server may
    // refuse or delay a second connection.
    virtual RateChange ChangeRate(int /*baudRate*/, OpenError & /*error*/) {
        return RateChange::Unsupported;
    }
    // True when the line's rate is set elsewhere, whatever is asked here (a raw TCP port runs
    // at its server's rate): no rate may then be claimed for it.
    virtual bool RateIsTheServers() const { return false; }
};

// Opens devices: one for the serial ports of each OS, one for network ports, and one that
// picks between them by the port's form.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    // Opens the device exclusively with 8N1, no flow control, DTR and RTS raised. Null on
    // failure, with the reason in error; nothing stays open then.
    virtual std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                               OpenError &error) = 0;
    // Where the backend and its devices report their events; none by default.
    virtual void SetEventSink(const DeviceEventSink & /*sink*/) {}
};

// The serial ports of the OS this program was built for: device paths only
// (SerialBackendPosix.cpp, SerialBackendWin32.cpp).
std::unique_ptr<SerialBackend> MakeOsSerialBackend();

// Every form of port: a URL ("scheme://...") goes to `network`, anything else is a device
// path and goes to `device`. No URL ever reaches the device backend's checks.
std::unique_ptr<SerialBackend> MakePortFormBackend(std::unique_ptr<SerialBackend> device,
                                                   std::unique_ptr<SerialBackend> network);

// The backend the programs use: MakePortFormBackend of this OS's serial ports and the network
// ports.
std::unique_ptr<SerialBackend> MakePlatformSerialBackend();

} // namespace pelmora
