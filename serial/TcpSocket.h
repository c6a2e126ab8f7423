#pragma once

#include "serial/OpenError.h"
#include "serial/SerialBackend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pelmora {

// One connected TCP socket with bounded waits; each OS has its file (TcpSocketPosix.cpp,
// TcpSocketWin32.cpp).
class TcpSocket {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Connects to host:port, trying each address the name resolves to, until the deadline.
    // The socket sends at once (TCP_NODELAY), and a send to a peer that has gone fails with
    // Lost instead of raising a signal. Null on failure, with the reason in `error`.
    static std::unique_ptr<TcpSocket> Connect(const std::string &host, int port, Deadline deadline,
                                              OpenError &error);

    ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Sends all of `bytes`, waiting for room until the deadline: Done, Failed when the time
    // ran out, Lost when the peer has gone.
    IoStatus Send(std::string_view bytes, Deadline deadline);
    // Takes up to maxCount bytes that have arrived, without waiting; Lost once the peer has
    // closed or reset the connection.
    ReadResult Receive(char *buffer, int maxCount);
    // Returns when bytes or the end of the stream have arrived, or at the deadline.
    void WaitReadable(Deadline deadline);

private:
    explicit TcpSocket(std::uintptr_t handle) : m_handle(handle) {}

    std::uintptr_t m_handle; // the OS's socket
};

} // namespace pelmora
