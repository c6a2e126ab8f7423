#pragma once

#include "serial/SerialBackend.h"

#include <memory>

namespace pelmora {

// Network ports, "rfc2217://HOST:PORT" (Telnet with COM port control) and "socket://HOST:PORT"
// (raw TCP at the server's rate), behind the serial device interface.
std::unique_ptr<SerialBackend> MakeNetworkSerialBackend();

} // namespace pelmora
