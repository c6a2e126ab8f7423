#pragma once

#include "serial/SerialBackend.h"
#include "serial/TickClock.h"
#include "serial/network/NetworkBounds.h"
#include "serial/network/TcpSocket.h"

#include <functional>
#include <memory>
#include <string>

namespace pelmora {

// How a network port reaches its server: a stream to host:port connected by the deadline, or
// null with the reason in `error`.
using NetworkConnector = std::function<std::unique_ptr<ByteStream>(
    const std::string &host, int port, const TickDeadline &deadline, OpenError &error)>;

// Network ports, "rfc2217://HOST:PORT" (Telnet with COM port control) and "socket://HOST:PORT"
// (raw TCP at the server's rate), behind the serial device interface: over TCP, on the system's
// tick clock.
std::unique_ptr<SerialBackend> MakeNetworkSerialBackend();
// The same over streams that `connect` makes, on `clock` (of which only `now` is read: the
// streams do the waiting).
std::unique_ptr<SerialBackend> MakeNetworkSerialBackend(NetworkConnector connect, TickClock clock);

} // namespace pelmora
