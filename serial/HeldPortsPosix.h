#pragma once

#include <termios.h>

// The terminals this process holds open as ports, each with the settings it had before, kept
// where a signal handler can reach them: no locks, no allocation.
namespace pelmora {

// Remembers an open port and its settings from before it was opened. Without room (more
// ports open at once than this program ever holds) the port is simply not remembered.
void HoldPort(int fd, const termios &before);
// Forgets the port, once its settings are back and just before it is closed.
void ForgetPort(int fd);
// Gives every port still held back as it was found (settings restored, exclusive mode off)
// and closes it. Async-signal-safe: for a program about to end on a signal.
void ReleaseHeldPortsForExit() noexcept;

} // namespace pelmora
