#pragma once

// Output still queued in a serial driver when the port is closed. A close waits for it to go
// out for up to the port's closing wait (30 s by default on Linux, changeable only by an
// administrator), so an adapter that stopped taking data would hang the close that long.
namespace pelmora {

// Lets queued output drain while it moves, and drops what is left once it stops moving for a
// moment or has taken too long, so that the close that follows ends at once. A terminal that
// queues nothing (a pseudo-terminal) is left alone. Async-signal-safe.
void DropStuckOutput(int fd) noexcept;

} // namespace pelmora
