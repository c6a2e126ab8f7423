#pragma once

#include <windows.h>

// The handles this process holds open as ports, kept where a console control handler (which
// Windows runs on a thread of its own) can reach them: no locks, no allocation.
namespace pelmora {

// Remembers an open port. Without room (more ports open at once than this program ever
// holds) the port is simply not remembered.
void HoldPort(HANDLE port);
// Forgets the port before it is closed. False when a release for exit has taken it already:
// the handle is closed, or about to be, and must not be touched again.
bool ForgetPort(HANDLE port);
// Cancels the pending I/O of every port still held and closes it. For a program about to
// end on Ctrl-C, Ctrl-Break or the closing of its console.
void ReleaseHeldPortsForExit() noexcept;

} // namespace pelmora
