// The serial link on Windows: "\\.\COM<n>" opened without sharing for overlapped I/O, each
// read and write bounded by a wait on its event, and every wait that runs out cancelling its
// I/O before the buffer and the record it uses go away.
#include "serial/SerialBackend.h"
#include "serial/local/HeldPortsWin32.h"
#include "serial/local/LineSettingsWin32.h"
#include "serial/local/QueuedInput.h"
#include "serial/local/ReopenRetry.h"
#include "serial/local/SystemErrorsWin32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

namespace pelmora {

namespace {

constexpr DWORD kWriteWaitMs = 1000;
constexpr DWORD kQueueBytes = 10000;
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

// A read given up by the driver's time-out is waited for this much longer before it is
// cancelled: a bound for a driver that does not keep its time-outs.
constexpr DWORD kReadGraceMs = 100;

IoStatus FailureStatus(DWORD error) {
    return MeansDeviceGone(error) ? IoStatus::Lost : IoStatus::Failed;
}

// A write gives up after 50 ms. A read with no wait ends at once with what has arrived; with a
// wait, it ends as soon as a byte has arrived, or after the wait with none.
COMMTIMEOUTS TimeoutsForReadWait(int waitMs) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (waitMs > 0) {
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(std::min(waitMs, INT_MAX - 1));
    }
    timeouts.WriteTotalTimeoutConstant = 50;
    return timeouts;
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

class Win32SerialDevice final : public SerialDevice, private QueuedInputCalls {
public:
    Win32SerialDevice(HANDLE handle, std::string devicePath, std::shared_ptr<OwnClose> closes)
        : m_handle(handle), m_devicePath(std::move(devicePath)), m_closes(std::move(closes)) {
        HoldPort(m_handle);
    }
    ~Win32SerialDevice() override {
        // Nothing may still write into the records or the buffers once they are gone. A
        // program ending on Ctrl-C may have closed the handle already.
        if (ForgetPort(m_handle)) {
            ::CancelIoEx(m_handle, nullptr);
            ::CloseHandle(m_handle);
        }
        *m_closes = {m_devicePath, std::chrono::steady_clock::now()};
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

    ReadResult BytesWaiting() override { return m_input.BytesWaiting(); }

    ReadResult Read(char *buffer, int maxCount, int waitMs) override {
        return m_input.Read(buffer, maxCount, waitMs);
    }

    // Looks at the input queue every millisecond, sleeping in between. An event wait
    // (WaitCommEvent) would wake only for input, but Wine serves it by polling in a thread of
    // its own, at several times the CPU cost of these looks.
    void WaitForInput(std::chrono::steady_clock::time_point deadline) override {
        m_input.WaitForInput(deadline);
    }

private:
    QueueAnswer QueryQueue() override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(m_handle, &errors, &status)) {
            return {false, 0, ::GetLastError()};
        }
        return {true, static_cast<int>(std::min<DWORD>(status.cbInQue, INT_MAX)), 0};
    }

    bool MeansGone(unsigned long error) const override { return MeansDeviceGone(error); }

    ReadResult ReadQueued(char *buffer, int maxCount, int waitMs) override {
        SetReadWait(0);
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

    ReadResult ReadArriving(char *buffer, int maxCount, int waitMs) override {
        SetReadWait(waitMs);
        DWORD got = 0;
        OVERLAPPED *ov = m_read.Fresh();
        if (::ReadFile(m_handle, buffer, static_cast<DWORD>(maxCount), &got, ov)) {
            return {IoStatus::Done, static_cast<int>(got)};
        }
        DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            const DWORD bound = static_cast<DWORD>(std::max(waitMs, 0)) + kReadGraceMs;
            if (::WaitForSingleObject(m_read.Event(), bound) != WAIT_OBJECT_0) {
                CancelAndWait(ov, got);
                return {IoStatus::Done, static_cast<int>(got)};
            }
            if (::GetOverlappedResult(m_handle, ov, &got, FALSE)) {
                return {IoStatus::Done, static_cast<int>(got)};
            }
            error = ::GetLastError();
        }
        // With no queue query left, the read itself tells that the device has gone.
        return {FailureStatus(error), 0};
    }

    void Pause(int ms) override { ::Sleep(static_cast<DWORD>(std::max(ms, 0))); }

    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::now();
    }

    // The read time-outs for the next read, set only when they change.
    void SetReadWait(int waitMs) {
        if (waitMs != m_readWaitMs) {
            COMMTIMEOUTS timeouts = TimeoutsForReadWait(waitMs);
            ::SetCommTimeouts(m_handle, &timeouts);
            m_readWaitMs = waitMs;
        }
    }

    // Ends an operation still running, and waits until the driver has let go of its record.
    void CancelAndWait(OVERLAPPED *ov, DWORD &transferred) {
        transferred = 0;
        ::CancelIoEx(m_handle, ov);
        ::GetOverlappedResult(m_handle, ov, &transferred, TRUE);
    }

    HANDLE m_handle;
    std::string m_devicePath;
    std::shared_ptr<OwnClose> m_closes;
    OverlappedRecord m_read;
    OverlappedRecord m_write;
    QueuedInput m_input{*this};
    // The open sets the time-outs of a read without a wait.
    int m_readWaitMs = 0;
};

class SerialBackendWin32 final : public SerialBackend {
public:
    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        HANDLE handle = INVALID_HANDLE_VALUE;
        const auto tryOpen = [&]() -> unsigned long {
            handle =
                ::CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
            return handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        };
        const bool reopen =
            IsReopenAfterOwnClose(*m_closes, devicePath, std::chrono::steady_clock::now());
        const unsigned long openError = OpenRetryingRefusal(
            tryOpen, ERROR_ACCESS_DENIED, reopen, [](int ms) { ::Sleep(static_cast<DWORD>(ms)); });
        if (handle == INVALID_HANDLE_VALUE) {
            error = OpenErrorFromWin32(openError, "CreateFile");
            return nullptr;
        }
        // From here on the device closes the handle on every way out.
        auto device = std::make_unique<Win32SerialDevice>(handle, devicePath, m_closes);

        COMMTIMEOUTS timeouts = TimeoutsForReadWait(0);
        ::SetCommTimeouts(handle, &timeouts);

        DCB found{};
        found.DCBlength = sizeof found;
        ::GetCommState(handle, &found);
        DCB dcb = LineSettingsFrom(found, baudRate);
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

private:
    // Our own last close, which the devices of this backend record.
    std::shared_ptr<OwnClose> m_closes = std::make_shared<OwnClose>();
};

} // namespace

std::unique_ptr<SerialBackend> MakeOsSerialBackend() {
    return std::make_unique<SerialBackendWin32>();
}

} // namespace pelmora
