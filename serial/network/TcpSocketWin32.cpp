// TCP on Winsock: a non-blocking connect bounded by select(), and waits on select() as well.
#include "serial/network/TcpSocket.h"

#include "serial/network/TcpSocketLookup.h"

#include <winsock2.h>
// After winsock2.h, which it needs.
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <optional>

namespace pelmora {

namespace {

// Winsock is started once for the life of the program.
bool StartWinsock() {
    // A function-local static runs WSAStartup once, safely across threads; every later call
    // returns that first result, so a failed start is not tried again.
    static const bool started = [] {
        WSADATA data{};
        // Asks for Winsock version 2.2; a nonzero result means it could not be started.
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

timeval TimeLeft(const TickDeadline &deadline) {
    // Capped at 60 000 ms like the POSIX wait; for example, 1500 ms gives 1 s and 500 000 µs.
    const std::uint32_t ms = std::min<std::uint32_t>(deadline.Left(), 60'000);
    return timeval{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
}

// Winsock errors that mean the connection is gone: Send and Receive report these as Lost and any
// other error as Failed.
bool MeansPeerGone(int err) {
    return err == WSAECONNRESET || err == WSAECONNABORTED || err == WSAENOTCONN ||
           err == WSAESHUTDOWN || err == WSAETIMEDOUT || err == WSAENETRESET ||
           err == WSAEHOSTUNREACH || err == WSAENETUNREACH;
}

std::string SocketErrorText(int err) {
    char text[256] = {};
    // Asks the system for the error's message text; the length is 0 when it has none.
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(err), 0, text, sizeof text, nullptr);
    std::string out(text, length);
    // Trailing line breaks and periods are cut so the text fits inside a sentence; an empty result
    // falls back to "error" and the number.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();
    }
    return out.empty() ? "error " + std::to_string(err) : out;
}

// A server that leaves Nagle's algorithm on holds the second part of an answer until the first
// is acknowledged, and Windows delays an acknowledgement by up to 200 ms while we have nothing to
// send: acknowledge every segment. Windows 8 and later take it per socket; where it is refused
// the socket works as before, only slower against such a server.
void AcknowledgeEachSegment(SOCKET s) {
    // A frequency of 1 asks for one acknowledgement per segment; the ioctl's result is not
    // checked.
    TCP_ACK_FREQUENCY_PARAMETERS everySegment{1};
    DWORD returned = 0;
    ::WSAIoctl(s, SIO_TCP_SET_ACK_FREQUENCY, &everySegment, sizeof everySegment, nullptr, 0,
               &returned, nullptr, nullptr);
}

// Connects one address; the socket, or INVALID_SOCKET with the error in `err`.
SOCKET ConnectOne(const addrinfo &address, const TickDeadline &deadline, int &err) {
    // Made non-blocking with FIONBIO after it is created, so connect returns WSAEWOULDBLOCK and
    // select can bound the wait.
    const SOCKET s = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (s == INVALID_SOCKET) {
        err = ::WSAGetLastError();
        return INVALID_SOCKET;
    }
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    if (::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        err = ::WSAGetLastError();
        // Any error other than WSAEWOULDBLOCK fails this address at once, with the error left in
        // err.
        if (err != WSAEWOULDBLOCK) {
            ::closesocket(s);
            return INVALID_SOCKET;
        }
        // Winsock reports a failed connect that was in progress in the exception set rather than
        // the write set, so both sets are watched.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval left = TimeLeft(deadline);
        // Winsock ignores select's first argument; a return of 0 (the time ran out) and an error
        // both become WSAETIMEDOUT.
        if (::select(0, nullptr, &writable, &failed, &left) <= 0) {
            err = WSAETIMEDOUT;
            ::closesocket(s);
            return INVALID_SOCKET;
        }
        if (FD_ISSET(s, &failed)) {
            int soError = 0;
            int length = sizeof soError;
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&soError), &length);
            // A failure that leaves no SO_ERROR is taken as a refusal.
            err = soError != 0 ? soError : WSAECONNREFUSED;
            ::closesocket(s);
            return INVALID_SOCKET;
        }
    }
    // Reached both after a connect that finished at once and after select saw the socket writable.
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on), sizeof on);
    AcknowledgeEachSegment(s);
    err = 0;
    return s;
}

// Waits until the socket is readable (or writable) or the deadline; true when it is.
bool WaitOn(SOCKET s, bool forWriting, const TickDeadline &deadline) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval left = TimeLeft(deadline);
    // The socket goes into the read set or the write set as forWriting chooses; an error from
    // select also counts as not ready.
    return ::select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &left) >
           0;
}

using Lookup = AddressLookup<addrinfo>;

// The addresses of host:port, or nullopt with the reason in `error` when there are none.
std::optional<Lookup> Resolve(const std::string &host, int port, const TickDeadline &deadline,
                              OpenError &error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The protocol is pinned to TCP in the hints as well as the socket type.
    hints.ai_protocol = IPPROTO_TCP;
    const std::optional<Lookup> lookup =
        LookUpWithin(host, port, hints, AI_NUMERICHOST, ::getaddrinfo, ::freeaddrinfo, deadline);
    if (!lookup) {
        // A lookup that the deadline cut off gets WSATRY_AGAIN and its own text.
        error = {OpenErrorKind::NameNotResolved, WSATRY_AGAIN,
                 "the lookup took longer than the time allowed"};
        return std::nullopt;
    }
    if (lookup->code != 0) {
        // On Windows, getaddrinfo's error codes are Winsock error numbers, so the system's message
        // text serves for them.
        error = {OpenErrorKind::NameNotResolved, lookup->code, SocketErrorText(lookup->code)};
        return std::nullopt;
    }
    return lookup;
}

} // namespace

std::unique_ptr<TcpSocket> TcpSocket::Connect(const std::string &host, int port,
                                              const TickDeadline &deadline, OpenError &error) {
    if (!StartWinsock()) {
        error = {OpenErrorKind::Other, 0, "Winsock could not be started"};
        return nullptr;
    }
    const std::optional<Lookup> lookup = Resolve(host, port, deadline, error);
    if (!lookup) {
        return nullptr;
    }
    addrinfo *const found = lookup->found;
    // ConnectOne overwrites this on each try, so after the loop it holds the last tried address's
    // error; WSAETIMEDOUT stays only if no address was tried.
    int lastError = WSAETIMEDOUT;
    SOCKET s = INVALID_SOCKET;
    // Addresses are tried in lookup order until one connects or the shared deadline passes.
    for (const addrinfo *a = found; a != nullptr && s == INVALID_SOCKET; a = a->ai_next) {
        s = ConnectOne(*a, deadline, lastError);
        if (deadline.Passed()) {
            break;
        }
    }
    ::freeaddrinfo(found);
    if (s != INVALID_SOCKET) {
        return std::unique_ptr<TcpSocket>(new TcpSocket(static_cast<std::uintptr_t>(s)));
    }
    // WSAECONNREFUSED gives ConnectionRefused, WSAETIMEDOUT gives NoAnswer, and anything else
    // gives Other with the system's text.
    const OpenErrorKind kind = lastError == WSAECONNREFUSED ? OpenErrorKind::ConnectionRefused
                               : lastError == WSAETIMEDOUT  ? OpenErrorKind::NoAnswer
                                                            : OpenErrorKind::Other;
    error = {kind, lastError,
             lastError == WSAETIMEDOUT ? "no connection within the time allowed"
                                       : "connect: " + SocketErrorText(lastError)};
    return nullptr;
}

TcpSocket::~TcpSocket() {
    ::closesocket(static_cast<SOCKET>(m_handle));
}

IoStatus TcpSocket::Send(std::string_view bytes, const TickDeadline &deadline) {
    const auto s = static_cast<SOCKET>(m_handle);
    while (!bytes.empty()) {
        // send takes an int length, so each call sends at most 1 << 20 bytes (1 MiB); a 3 MiB
        // buffer needs at least three sends.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
        const int put = ::send(s, bytes.data(), chunk, 0);
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        const int err = ::WSAGetLastError();
        // The socket is non-blocking, so a full send buffer is waited on until it is writable or
        // the deadline comes.
        if (err == WSAEWOULDBLOCK) {
            // Reaching the deadline without room ends the send as Failed, possibly with part of
            // the bytes already sent.
            if (!WaitOn(s, true, deadline)) {
                return IoStatus::Failed;
            }
            continue;
        }
        return MeansPeerGone(err) ? IoStatus::Lost : IoStatus::Failed;
    }
    return IoStatus::Done;
}

ReadResult TcpSocket::Receive(char *buffer, int maxCount) {
    if (maxCount <= 0) {
        return {IoStatus::Done, 0};
    }
    // The FIONBIO set at connect makes this read return at once, so no flag is needed.
    const int got = ::recv(static_cast<SOCKET>(m_handle), buffer, maxCount, 0);
    if (got > 0) {
        return {IoStatus::Done, got};
    }
    // Zero bytes means the peer closed the connection.
    if (got == 0) {
        return {IoStatus::Lost, 0};
    }
    const int err = ::WSAGetLastError();
    // No data yet: Done with a count of 0.
    if (err == WSAEWOULDBLOCK) {
        return {IoStatus::Done, 0};
    }
    return {MeansPeerGone(err) ? IoStatus::Lost : IoStatus::Failed, 0};
}

void TcpSocket::WaitReadable(const TickDeadline &deadline) {
    // A socket also counts as readable when it has been closed or reset; the result is ignored,
    // and Receive tells which case it is.
    WaitOn(static_cast<SOCKET>(m_handle), false, deadline);
}

} // namespace pelmora
