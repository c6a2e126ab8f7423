#pragma once

#include "serial/OpenError.h"
#include "serial/SerialBackend.h"
#include "serial/TickClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// A connected byte stream to a network port's server: a TCP socket, or a test's stand-in that
// plays a server's bytes on a clock of its own.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Sends all of `bytes`, waiting for room until the deadline: Done, Failed when the time
    // ran out, Lost when the peer has gone.
    virtual IoStatus Send(std::string_view bytes, const TickDeadline &deadline) = 0;
    // Takes up to maxCount bytes that have arrived, without waiting; Lost once the peer has
    // closed or reset the connection.
    virtual ReadResult Receive(char *buffer, int maxCount) = 0;
    // Returns when bytes or the end of the stream have arrived, or at the deadline.
    virtual void WaitReadable(const TickDeadline &deadline) = 0;
};

// One connected TCP socket with bounded waits; each OS has its file (TcpSocketPosix.cpp,
// TcpSocketWin32.cpp). Its deadlines count the ticks of SystemTickCount, milliseconds.
class TcpSocket final : public ByteStream {
public:
    // Connects to host:port, trying each address the name resolves to, until the deadline;
    // the name's lookup counts against it too. The socket sends at once (TCP_NODELAY), and a
    // send to a peer that has gone fails with Lost instead of raising a signal. Null on
    // failure, with the reason in `error`.
    static std::unique_ptr<TcpSocket> Connect(const std::string &host, int port,
                                              const TickDeadline &deadline, OpenError &error);

    ~TcpSocket() override;
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    IoStatus Send(std::string_view bytes, const TickDeadline &deadline) override;
    ReadResult Receive(char *buffer, int maxCount) override;
    void WaitReadable(const TickDeadline &deadline) override;

private:
    explicit TcpSocket(std::uintptr_t handle) : m_handle(handle) {}

    std::uintptr_t m_handle; // the OS's socket
};

} // namespace pelmora
