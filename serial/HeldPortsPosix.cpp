/*
 * Keeps a fixed table of open terminal descriptors, each with the settings it had before, so that
 * either a normal close or an exit on a signal can restore it. HoldPort fills a slot and
 * CloseHeldPort restores, forgets and closes one port. ReleaseHeldPortsForExit sweeps the whole
 * table. Each slot's atomic descriptor decides which caller owns that slot at any moment.
 */
#include "serial/HeldPortsPosix.h"

#include "serial/HeldPorts.h"

#include <array>
#include <atomic>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pelmora {

namespace {

constexpr int kFree = -1;
// A claimed slot reads as negative, so the exit sweep skips it until its settings are complete.
constexpr int kFilling = -2; // claimed; its settings are being written

struct HeldPort {
    std::atomic<int> fd{kFree};
    termios before{};
};

std::array<HeldPort, kMaxHeldPorts> g_heldPorts;

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler must reach the table");

// What both a close and the signal path do to give a terminal back. Async-signal-safe.
void GiveTerminalBack(int fd, const termios &before) noexcept {
    ::tcsetattr(fd, TCSANOW, &before);
    ::ioctl(fd, TIOCNXCL);
}

void ForgetPort(int fd) {
    for (HeldPort &port : g_heldPorts) {
        int expected = fd;
        if (port.fd.compare_exchange_strong(expected, kFree)) {
            return;
        }
    }
}

} // namespace

void HoldPort(int fd, const termios &before) {
    for (HeldPort &port : g_heldPorts) {
        int expected = kFree;
        // The descriptor is stored last, so a slot shows it only after its settings are written.
        if (port.fd.compare_exchange_strong(expected, kFilling)) {
            port.before = before;
            port.fd.store(fd);
            return;
        }
    }
}

void CloseHeldPort(int fd, const termios &before) {
    GiveTerminalBack(fd, before);
    ForgetPort(fd);
    ::close(fd);
}

void ReleaseHeldPortsForExit() noexcept {
    for (HeldPort &port : g_heldPorts) {
        int fd = port.fd.load();
        // Only the caller whose exchange to kFree succeeds restores and closes the descriptor, so
        // two sweeps never close it twice.
        if (fd >= 0 && port.fd.compare_exchange_strong(fd, kFree)) {
            GiveTerminalBack(fd, port.before);
            ::close(fd);
        }
    }
}

} // namespace pelmora
