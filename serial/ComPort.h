#pragma once

#include "serial/OpenError.h"
#include "serial/SerialBackend.h"
#include "serial/TickClock.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// The serial port: opens a numbered port with fixed line settings, writes text one byte at
// a time and assembles reply lines under a time limit. Shows no message; the results and,
// when m_bTrace is on, trace lines are all it reports.
class CComPort {
public:
    using TraceSink = std::function<void(std::string_view)>;
    // What port number n stands for: the device path or URL that OpenPort opens.
    using PortResolver = std::function<std::string(int portNumber)>;

    CComPort();
    // Without a resolver, port numbers are looked up in this machine's port map afresh at
    // every open (environment, ports files, devices).
    explicit CComPort(std::unique_ptr<SerialBackend> backend, TickClock clock = SystemTickClock(),
                      PortResolver resolver = {});
    ~CComPort();
    CComPort(const CComPort &) = delete;
    CComPort &operator=(const CComPort &) = delete;

    // A line feed ends a reply line as a carriage return does; otherwise line feeds are
    // dropped.
    bool m_bLfEndsLine = false;
    // Writes a line per event to the trace sink (standard error unless replaced).
    bool m_bTrace = false;

    bool OpenPort(int portNumber, int baudRate);
    // Opens port n at a rate, closing it first when it is open. A device that can take the
    // rate while it stays open (a network port, whose server may not accept a second
    // connection at once) keeps its connection; its input is purged as at an open.
    bool ReopenPort(int portNumber, int baudRate);
    bool Open(const char *devicePath, int baudRate);
    bool Close();
    void Purge();
    int Send(const char *text);
    int SendString(const char *text, int length);
    bool SendByte(unsigned char byte);
    bool WriteByte(unsigned char byte);
    int BytesAvailable();
    int Read(char *buffer, int maxCount, int waitMs);
    // A line keeps at most kMaxLineBytes; the bytes beyond are read and dropped.
    std::string ReadLine(int timeLimitMs);

    bool IsOpen() const { return m_bOpen && m_hPort != nullptr; }
    // Why the last failed open failed.
    const OpenError &LastOpenError() const { return m_lastOpenError; }
    // The device path the last OpenPort tried.
    const std::string &LastDevicePath() const { return m_lastDevicePath; }
    // Where trace lines go; bytes from the wire reach it already escaped.
    void SetTraceSink(TraceSink sink) { m_traceSink = std::move(sink); }

private:
    void Trace(std::string_view text) const;
    // Waits for input, or just lets the time pass on a closed port, until `ticks` more
    // millisecond ticks have begun.
    void WaitForInput(std::uint32_t ticks);

    std::unique_ptr<SerialBackend> m_backend;
    TickClock m_clock;
    PortResolver m_resolver;
    TraceSink m_traceSink;
    std::unique_ptr<SerialDevice> m_hPort;
    bool m_bOpen = false;
    OpenError m_lastOpenError;
    std::string m_lastDevicePath;
    int m_openPortNumber = 0; // the number OpenPort opened, while it is open
};

} // namespace pelmora
