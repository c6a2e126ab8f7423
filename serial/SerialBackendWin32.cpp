// The serial link on Windows: "\\.\COM<n>" opened without sharing for overlapped I/O, each
// read and write bounded by a wait on its event, and every wait that runs out cancelling its
// I/O before the buffer and the record it uses go away.
#include "serial/SerialBackend.h"
#include "serial/SystemErrorsWin32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace pelmora {

namespace {

constexpr DWORD kWriteWaitMs = 1000;
constexpr DWORD kQueueBytes = 10000;
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

IoStatus FailureStatus(DWORD error) {
    return MeansDeviceGone(error) ? IoStatus::Lost : IoStatus::Failed;
}

// One OVERLAPPED record with its manual-reset event.
class OverlappedRecord {
public:
    OverlappedRecord() { m_ov.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~OverlappedRecord() {
        if (m_ov.hEvent != nullptr) {
            ::CloseHandle(m_ov.hEvent);
        }
    }
    OverlappedRecord(const OverlappedRecord &) = delete;
    OverlappedRecord &operator=(const OverlappedRecord &) = delete;

    bool Valid() const { return m_ov.hEvent != nullptr; }
    // Cleared for the next operation; the event stays.
    OVERLAPPED *Fresh() {
        HANDLE event = m_ov.hEvent;
        m_ov = OVERLAPPED{};
        m_ov.hEvent = event;
        return &m_ov;
    }
    OVERLAPPED *Get() { return &m_ov; }
    HANDLE Event() const { return m_ov.hEvent; }

private:
    OVERLAPPED m_ov{};
};

class Win32SerialDevice final : public SerialDevice {
public:
    explicit Win32SerialDevice(HANDLE handle) : m_handle(handle) {}
    ~Win32SerialDevice() override {
        // Nothing may still write into the records or the buffers once they are gone.
        ::CancelIoEx(m_handle, nullptr);
        ::CloseHandle(m_handle);
    }
    Win32SerialDevice(const Win32SerialDevice &) = delete;
    Win32SerialDevice &operator=(const Win32SerialDevice &) = delete;

    bool EventsCreated() const { return m_read.Valid() && m_write.Valid(); }

    void Purge() override { ::PurgeComm(m_handle, kPurgeAll); }

    IoStatus WriteByte(unsigned char byte) override {
        DWORD written = 0;
        OVERLAPPED *ov = m_write.Fresh();
        if (::WriteFile(m_handle, &byte, 1, &written, ov)) {
            return IoStatus::Done;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) {
            return FailureStatus(error);
        }
        if (::WaitForSingleObject(m_write.Event(), kWriteWaitMs) == WAIT_OBJECT_0) {
            ::GetOverlappedResult(m_handle, ov, &written, FALSE);
        } else {
            CancelAndWait(ov, written);
        }
        return IoStatus::Pending;
    }

    ReadResult BytesWaiting() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(m_handle, &errors, &status)) {
            return {FailureStatus(::GetLastError()), 0};
        }
        return {IoStatus::Done, static_cast<int>(std::min<DWORD>(status.cbInQue, INT_MAX))};
    }

    ReadResult Read(char *buffer, int maxCount, int waitMs) override {
        DWORD got = 0;
        OVERLAPPED *ov = m_read.Fresh();
        if (::ReadFile(m_handle, buffer, static_cast<DWORD>(maxCount), &got, ov)) {
            return {IoStatus::Done, static_cast<int>(got)};
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) {
            // The port stays open: only the queue query tells that the device has gone.
            return {IoStatus::Failed, 0};
        }
        if (::WaitForSingleObject(m_read.Event(), static_cast<DWORD>(std::max(waitMs, 0))) ==
            WAIT_OBJECT_0) {
            ::GetOverlappedResult(m_handle, ov, &got, FALSE);
            return {IoStatus::Pending, static_cast<int>(got)};
        }
        // Bytes that the read delivered while it was being cancelled are in the buffer: they
        // are handed out rather than lost.
        CancelAndWait(ov, got);
        return {IoStatus::Pending, static_cast<int>(got)};
    }

    void WaitForInput(std::chrono::steady_clock::time_point deadline) override {
        // Looks at the input queue every millisecond, sleeping in between. An event wait
        // (WaitCommEvent) would wake only for input, but Wine serves it by polling in a
        // thread of its own, at several times the CPU cost of these looks.
        while (std::chrono::steady_clock::now() < deadline) {
            const ReadResult queued = BytesWaiting();
            if (queued.status != IoStatus::Done || queued.count > 0) {
                return;
            }
            ::Sleep(1);
        }
    }

private:
    // Ends an operation still running, and waits until the driver has let go of its record.
    void CancelAndWait(OVERLAPPED *ov, DWORD &transferred) {
        transferred = 0;
        ::CancelIoEx(m_handle, ov);
        ::GetOverlappedResult(m_handle, ov, &transferred, TRUE);
    }

    HANDLE m_handle;
    OverlappedRecord m_read;
    OverlappedRecord m_write;
};

void ApplyLineSettings(DCB &dcb, int baudRate) {
    dcb.BaudRate = static_cast<DWORD>(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.EofChar = 0;
}

class SerialBackendWin32 final : public SerialBackend {
public:
    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        HANDLE handle =
            ::CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = OpenErrorFromWin32(::GetLastError(), "CreateFile");
            return nullptr;
        }
        // From here on the device closes the handle on every way out.
        auto device = std::make_unique<Win32SerialDevice>(handle);

        // Reads end at once with what has arrived; a write gives up after 50 ms.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.WriteTotalTimeoutConstant = 50;
        ::SetCommTimeouts(handle, &timeouts);

        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ::GetCommState(handle, &dcb);
        ApplyLineSettings(dcb, baudRate);
        if (!::SetCommState(handle, &dcb)) {
            error = OpenErrorFromWin32(::GetLastError(), "line settings refused");
            return nullptr;
        }
        if (!::SetupComm(handle, kQueueBytes, kQueueBytes)) {
            error = OpenErrorFromWin32(::GetLastError(), "queue sizes refused");
            return nullptr;
        }
        if (!device->EventsCreated()) {
            error = OpenErrorFromWin32(::GetLastError(), "no event for overlapped I/O");
            return nullptr;
        }
        return device;
    }
};

} // namespace

std::unique_ptr<SerialBackend> MakePlatformSerialBackend() {
    return std::make_unique<SerialBackendWin32>();
}

} // namespace pelmora
