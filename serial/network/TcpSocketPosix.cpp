// TCP on POSIX sockets: a non-blocking connect bounded by poll(), and sends with MSG_NOSIGNAL.
#include "serial/network/TcpSocket.h"

#include "serial/network/TcpSocketLookup.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace pelmora {

namespace {

// Waits for `events` on fd until the deadline; the events seen, or 0.
int WaitFor(int fd, short events, const TickDeadline &deadline) {
    // Loops only to retry a poll that a signal interrupted (EINTR); each retry takes the time left
    // afresh.
    for (;;) {
        pollfd p{fd, events, 0};
        // Each wait is capped at 60 000 ms, which fits poll's int timeout; a wait for a later
        // deadline ends after a minute with 0.
        const int ready =
            ::poll(&p, 1, static_cast<int>(std::min<std::uint32_t>(deadline.Left(), 60'000)));
        if (ready > 0) {
            return p.revents;
        }
        // A timeout and any error other than EINTR both report no events, so the caller sees them
        // alike.
        if (ready == 0 || errno != EINTR) {
            return 0;
        }
    }
}

// Errors that mean the connection itself is gone: Send and Receive report these as Lost and any
// other error as Failed.
bool MeansPeerGone(int err) {
    return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == ETIMEDOUT ||
           err == EHOSTUNREACH || err == ENETUNREACH || err == ECONNABORTED;
}

// Connects one address; the socket, or -1 with errno set.
int ConnectOne(const addrinfo &address, const TickDeadline &deadline) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait can be bounded;
    // close-on-exec keeps the socket out of child processes.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    int result = ::connect(fd, address.ai_addr, address.ai_addrlen);
    if (result < 0 && errno == EINPROGRESS) {
        // POLLERR and POLLHUP end the wait as well, and SO_ERROR below then tells a failed connect
        // from a finished one.
        if ((WaitFor(fd, POLLOUT, deadline) & (POLLOUT | POLLERR | POLLHUP)) == 0) {
            ::close(fd);
            // The deadline reached here is reported as ETIMEDOUT, which Connect turns into
            // NoAnswer.
            errno = ETIMEDOUT;
            return -1;
        }
        int err = 0;
        socklen_t length = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length);
        if (err != 0) {
            ::close(fd);
            errno = err;
            return -1;
        }
        // The connect that was in progress finished, so the code below runs as if connect had
        // returned 0.
        result = 0;
    }
    if (result < 0) {
        // close may change errno, so the connect error is saved and put back for Connect to read.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// A server that leaves Nagle's algorithm on holds the second part of an answer until the first
// is acknowledged, and Linux delays an acknowledgement by up to 40 ms while we have nothing to
// send: ask for it at once. Linux forgets the request by itself, so it is made after each read.
void AcknowledgeAtOnce(int fd) {
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    (void)fd;
#endif
}

using Lookup = AddressLookup<addrinfo>;

// The addresses of host:port, or nullopt with the reason in `error` when there are none.
std::optional<Lookup> Resolve(const std::string &host, int port, const TickDeadline &deadline,
                              OpenError &error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A lookup that the deadline cut off is reported as EAI_AGAIN with its own text instead of
    // gai_strerror's.
    const std::optional<Lookup> lookup =
        LookUpWithin(host, port, hints, AI_NUMERICHOST, ::getaddrinfo, ::freeaddrinfo, deadline);
    if (!lookup) {
        error = {OpenErrorKind::NameNotResolved, EAI_AGAIN,
                 "the lookup took longer than the time allowed"};
        return std::nullopt;
    }
    if (lookup->code != 0) {
        error = {OpenErrorKind::NameNotResolved, lookup->code, ::gai_strerror(lookup->code)};
        return std::nullopt;
    }
    return lookup;
}

} // namespace

std::unique_ptr<TcpSocket> TcpSocket::Connect(const std::string &host, int port,
                                              const TickDeadline &deadline, OpenError &error) {
    const std::optional<Lookup> lookup = Resolve(host, port, deadline, error);
    if (!lookup) {
        return nullptr;
    }
    addrinfo *const found = lookup->found;
    // Stays ETIMEDOUT only when no address is tried; otherwise it holds the last failed address's
    // error, so a refusal from that address gives ConnectionRefused.
    int lastError = ETIMEDOUT;
    int fd = -1;
    // Addresses are tried in getaddrinfo's order until one connects; all of them share the one
    // deadline, so a slow first address leaves less time for the rest.
    for (const addrinfo *a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ConnectOne(*a, deadline);
        if (fd < 0) {
            lastError = errno;
        }
        if (deadline.Passed()) {
            break;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        return std::unique_ptr<TcpSocket>(new TcpSocket(static_cast<std::uintptr_t>(fd)));
    }
    // ECONNREFUSED gives ConnectionRefused, ETIMEDOUT gives NoAnswer, and anything else, such as
    // ENETUNREACH, gives Other with strerror's text.
    const OpenErrorKind kind = lastError == ECONNREFUSED ? OpenErrorKind::ConnectionRefused
                               : lastError == ETIMEDOUT  ? OpenErrorKind::NoAnswer
                                                         : OpenErrorKind::Other;
    error = {kind, lastError,
             lastError == ETIMEDOUT ? "no connection within the time allowed"
                                    : std::string("connect: ") + std::strerror(lastError)};
    return nullptr;
}

TcpSocket::~TcpSocket() {
    ::close(static_cast<int>(m_handle));
}

IoStatus TcpSocket::Send(std::string_view bytes, const TickDeadline &deadline) {
    const int fd = static_cast<int>(m_handle);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, which is reported as Lost,
        // instead of raising SIGPIPE.
        const ssize_t put = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (put > 0) {
            // A partial send only moves the view forward, and the loop sends the rest.
            bytes.remove_prefix(static_cast<size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int revents = WaitFor(fd, POLLOUT, deadline);
            // An error or hang-up seen while waiting for room means the peer has gone.
            if ((revents & (POLLERR | POLLHUP)) != 0) {
                return IoStatus::Lost;
            }
            if ((revents & POLLOUT) == 0) {
                // No room came before the deadline: Failed, possibly with part of the bytes
                // already sent.
                return IoStatus::Failed;
            }
            continue;
        }
        return MeansPeerGone(errno) ? IoStatus::Lost : IoStatus::Failed;
    }
    return IoStatus::Done;
}

ReadResult TcpSocket::Receive(char *buffer, int maxCount) {
    if (maxCount <= 0) {
        return {IoStatus::Done, 0};
    }
    for (;;) {
        // MSG_DONTWAIT keeps this read from blocking; a caller that wants to wait uses
        // WaitReadable.
        const ssize_t got =
            ::recv(static_cast<int>(m_handle), buffer, static_cast<size_t>(maxCount), MSG_DONTWAIT);
        if (got > 0) {
            // Asked for again after every read that got bytes, because Linux drops the
            // quick-acknowledge request by itself.
            AcknowledgeAtOnce(static_cast<int>(m_handle));
            return {IoStatus::Done, static_cast<int>(got)};
        }
        if (got == 0) {
            // A read of zero bytes is the peer's orderly close.
            return {IoStatus::Lost, 0};
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Nothing has arrived yet: Done with a count of 0, which a caller tells from a close
            // by the status Lost.
            return {IoStatus::Done, 0};
        }
        return {MeansPeerGone(errno) ? IoStatus::Lost : IoStatus::Failed, 0};
    }
}

// The events seen are ignored; the caller's next Receive finds out what happened.
void TcpSocket::WaitReadable(const TickDeadline &deadline) {
    WaitFor(static_cast<int>(m_handle), POLLIN, deadline);
}

} // namespace pelmora
