#include "serial/ComPort.h"

#include "serial/LineLimit.h"
#include "serial/ports/PortMap.h"
#include "text/OutsideText.h"
#include "text/TraceText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pelmora {

namespace {

void WriteTraceToStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// The ports file is read afresh, so an open follows the file as the port list does.
std::string AddressOfPort(int portNumber) {
    return PortMap::FromEnvironment().Address(portNumber);
}

} // namespace

CComPort::CComPort() : CComPort(MakePlatformSerialBackend()) {}

CComPort::CComPort(std::unique_ptr<SerialBackend> backend, TickClock clock, PortResolver resolver)
    : m_backend(std::move(backend)), m_clock(std::move(clock)),
      m_resolver(resolver ? std::move(resolver) : PortResolver(AddressOfPort)),
      m_traceSink(WriteTraceToStandardError) {
    m_backend->SetEventSink([this](std::string_view text) {
        if (m_bTrace) {
            Trace(text);
        }
    });
}

CComPort::~CComPort() {
    Close();
}

bool CComPort::OpenPort(int portNumber, int baudRate) {
    m_lastDevicePath = m_resolver(portNumber);
    if (m_lastDevicePath.empty() && !m_bOpen) {
        m_lastOpenError = {OpenErrorKind::NotFound, 0, "no device stands for this port number"};
        return false;
    }
    if (!Open(m_lastDevicePath.c_str(), baudRate)) {
        return false;
    }
    m_openPortNumber = portNumber;
    return true;
}

bool CComPort::ReopenPort(int portNumber, int baudRate) {
    if (IsOpen() && portNumber == m_openPortNumber) {
        OpenError error;
        switch (m_hPort->ChangeRate(baudRate, error)) {
        case RateChange::Done:
            Purge();
            if (m_bTrace) {
                Trace(EscapeOutsideTextForPeople(m_lastDevicePath) +
                      (m_hPort->RateIsTheServers()
                           ? " stays at the server's rate.\r\n"
                           : " set to " + std::to_string(baudRate) + " baud.\r\n"));
            }
            return true;
        case RateChange::Failed:
            Close();
            m_lastOpenError = error;
            return false;
        case RateChange::Unsupported:
            break;
        }
    }
    Close();
    return OpenPort(portNumber, baudRate);
}

bool CComPort::Open(const char *devicePath, int baudRate) {
    if (m_bOpen) {
        return true;
    }
    OpenError error;
    std::unique_ptr<SerialDevice> device = m_backend->Open(devicePath, baudRate, error);
    if (!device) {
        m_lastOpenError = error;
        return false;
    }
    m_hPort = std::move(device);
    m_bOpen = true;
    m_lastOpenError = {};
    Purge();
    if (m_bTrace) {
        // Each connection attempt opens the port anew: the rate tells them apart.
        // The path reads as the system writes it (one backslash in "\\.\COM5"); bytes from
        // the wire keep the trace's exact escapes.
        Trace(EscapeOutsideTextForPeople(devicePath) + " opened at " +
              (m_hPort->RateIsTheServers() ? "the server's rate"
                                           : std::to_string(baudRate) + " baud") +
              ".\r\n");
    }
    return true;
}

bool CComPort::Close() {
    if (!IsOpen()) {
        return true;
    }
    m_hPort.reset();
    m_bOpen = false;
    m_openPortNumber = 0;
    if (m_bTrace) {
        Trace("COM port closed.\r\n");
    }
    return true;
}

void CComPort::Purge() {
    if (IsOpen()) {
        m_hPort->Purge();
    }
}

int CComPort::Send(const char *text) {
    return SendString(text, static_cast<int>(std::strlen(text)));
}

int CComPort::SendString(const char *text, int length) {
    if (!IsOpen()) {
        return 0;
    }
    // A byte that fails is neither repeated nor a reason to stop: the count is of bytes
    // attempted.
    for (int i = 0; i < length; ++i) {
        WriteByte(static_cast<unsigned char>(text[i]));
    }
    if (m_bTrace) {
        Trace("Send: ");
        Trace(EscapeForTrace(text));
        Trace("\r\n");
    }
    return std::max(length, 0);
}

bool CComPort::SendByte(unsigned char byte) {
    if (!IsOpen()) {
        return false;
    }
    WriteByte(byte);
    return true;
}

bool CComPort::WriteByte(unsigned char byte) {
    if (m_hPort == nullptr) {
        return false;
    }
    const IoStatus status = m_hPort->WriteByte(byte);
    if (status == IoStatus::Lost) {
        Close();
    }
    return status == IoStatus::Done;
}

int CComPort::BytesAvailable() {
    if (!IsOpen()) {
        return 0;
    }
    const ReadResult waiting = m_hPort->BytesWaiting();
    return waiting.status == IoStatus::Done ? waiting.count : 0;
}

int CComPort::Read(char *buffer, int maxCount, int waitMs) {
    if (!IsOpen()) {
        return 0;
    }
    const ReadResult waiting = m_hPort->BytesWaiting();
    if (waiting.status == IoStatus::Lost) {
        Close();
        return 0;
    }
    if (waiting.status != IoStatus::Done || waiting.count == 0) {
        return 0;
    }
    const ReadResult read = m_hPort->Read(buffer, std::min(waiting.count, maxCount), waitMs);
    return read.status == IoStatus::Done || read.status == IoStatus::Pending ? read.count : 0;
}

std::string CComPort::ReadLine(int timeLimitMs) {
    std::string line;
    const std::uint32_t start = m_clock.now();
    // A port that closes itself on a lost link during the line has nothing more to give: the
    // rest of the limit is not waited out. A port closed before the line still waits it out.
    const bool wasOpen = IsOpen();
    for (;;) {
        char byte = 0;
        if (Read(&byte, 1, 50) > 0) {
            if (byte == '\r') {
                break;
            }
            if (byte == '\n') {
                if (m_bLfEndsLine) {
                    break;
                }
                continue;
            }
            if (line.size() < kMaxLineBytes) {
                line += byte;
            }
        } else {
            if (timeLimitMs <= 0 || (wasOpen && !IsOpen())) {
                break;
            }
            // Sleep until input arrives or the tick that passes the limit begins, rather than
            // in 1 ms steps.
            const std::uint32_t elapsed = m_clock.now() - start;
            const auto limit = static_cast<std::uint32_t>(timeLimitMs);
            if (elapsed <= limit) {
                WaitForInput(limit - elapsed + 1);
            }
        }
        if (timeLimitMs > 0 && m_clock.now() - start > static_cast<std::uint32_t>(timeLimitMs)) {
            break;
        }
    }
    if (m_bTrace) {
        Trace("Receive: " + EscapeForTrace(line) + "\r\n");
    }
    return line;
}

void CComPort::WaitForInput(std::uint32_t ticks) {
    if (IsOpen()) {
        m_clock.waitForInput(*m_hPort, ticks);
    } else {
        m_clock.waitTicks(ticks);
    }
}

void CComPort::Trace(std::string_view text) const {
    if (m_traceSink) {
        m_traceSink(text);
    }
}

} // namespace pelmora
