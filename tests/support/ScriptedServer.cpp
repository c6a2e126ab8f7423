/*
 * A loopback TCP server for tests: the constructor binds to a port the kernel picks and starts a
 * thread that accepts one connection at a time and plays the script to it through a ServerPeer,
 * closing the socket when the script returns. ServerPeer keeps everything it has read in
 * m_received, so Expect finds bytes that came split over several reads or arrived during an
 * earlier call. The destructor sets m_stop and joins, which waits for any script still running to
 * return.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace pelmora::test {

namespace {

int ListenOnLoopback(int &port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address carries port 0, so bind picks a free port, and getsockname then reads
    // which one it is.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

bool ServerPeer::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed client return an error instead of raising
        // SIGPIPE; the loop resends whatever part a short send left over.
        const ssize_t put = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool ServerPeer::ReadSome(int waitMs) {
    pollfd p{m_fd, POLLIN, 0};
    // A timeout or a poll error returns true; only a recv of zero or less reports the stream's
    // end.
    if (::poll(&p, 1, waitMs) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        return false;
    }
    m_received.append(buffer, static_cast<size_t>(got));
    return true;
}

bool ServerPeer::Expect(std::string_view bytes, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // m_received is searched before any read, so bytes that came earlier satisfy the call at once.
    while (m_received.find(bytes) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The time left is recomputed each round, so the whole call stays within waitMs; on
        // timeout or end of stream one last search gives the answer.
        if (left <= 0 || !ReadSome(static_cast<int>(left))) {
            return m_received.find(bytes) != std::string::npos;
        }
    }
    return true;
}

bool ServerPeer::ExpectEnd(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        // Data that keeps arriving only restarts the read; the loop ends true at end of stream and
        // false at the deadline.
        if (!ReadSome(static_cast<int>(left))) {
            return true;
        }
    }
}

ScriptedServer::ScriptedServer(Script script) : m_script(std::move(script)) {
    m_listener = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
    // Serve sees the flag within one 20 ms poll when it is idle.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

std::string ScriptedServer::Url(const std::string &scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(m_port);
}

void ScriptedServer::Serve() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Counted before the script runs, so Connections already includes a connection still in
        // progress.
        ++m_connections;
        ServerPeer peer(fd);
        m_script(peer);
        ::close(fd);
    }
}

// Binds a throwaway listener only to learn a port the kernel gives out, then closes it.
int FreeTcpPort() {
    int port = 0;
    ::close(ListenOnLoopback(port));
    return port;
}

} // namespace pelmora::test
