#pragma once

#include <termios.h>

// The terminals this process holds open as ports, each with the settings it had before, kept
// where a signal handler can reach them: no locks, no allocation.
namespace pelmora {

// Remembers an open port and its settings from before it was opened, and asks its driver for
// low latency. Without room (more ports open at once than this program ever holds) the port
// is simply not remembered, nor changed.
void HoldPort(int fd, const termios &before);
// Gives the port back as it was found and closes it, without waiting on output that no longer
// moves: its settings and driver flags back, and its exclusive flag off, since that outlives
// this descriptor while another one stays open (the flag is this program's own: a port found
// in exclusive mode is refused at open). The port is forgotten once it is given back, just
// before it is closed.
void CloseHeldPort(int fd, const termios &before);
// Gives every port still held back as it was found and closes it. Async-signal-safe: for a
// program about to end on a signal.
void ReleaseHeldPortsForExit() noexcept;

} // namespace pelmora
