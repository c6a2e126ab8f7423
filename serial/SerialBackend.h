#pragma once

#include "serial/OpenError.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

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
};

// Opens devices; one per platform.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    // Opens the device exclusively with 8N1, no flow control, DTR and RTS raised. Null on
    // failure, with the reason in error; nothing stays open then.
    virtual std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                               OpenError &error) = 0;
};

// The backend of the platform this program was built for.
std::unique_ptr<SerialBackend> MakePlatformSerialBackend();

} // namespace pelmora
