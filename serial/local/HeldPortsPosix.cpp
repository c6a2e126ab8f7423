#include "serial/local/HeldPortsPosix.h"

#include "serial/local/HeldPorts.h"
#include "serial/local/LowLatency.h"
#include "serial/local/UnsentOutput.h"

#include <array>
#include <atomic>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pelmora {

namespace {

constexpr int kFree = -1;
constexpr int kFilling = -2; // claimed; its settings are being written

struct HeldPort {
    std::atomic<int> fd{kFree};
    termios before{};
    SerialFlagsBefore flags{};
};

std::array<HeldPort, kMaxHeldPorts> g_heldPorts;

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler must reach the table");

// What both a close and the signal path do to give a terminal back. Async-signal-safe.
void GiveTerminalBack(int fd, const termios &before, const SerialFlagsBefore &flags) noexcept {
    DropStuckOutput(fd);
    ::tcsetattr(fd, TCSANOW, &before);
    GiveLowLatencyBack(fd, flags);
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

// The driver flags the port had before it was held.
SerialFlagsBefore FlagsBefore(int fd) {
    for (const HeldPort &port : g_heldPorts) {
        if (port.fd.load() == fd) {
            return port.flags;
        }
    }
    return {};
}

} // namespace

void HoldPort(int fd, const termios &before) {
    for (HeldPort &port : g_heldPorts) {
        int expected = kFree;
        if (port.fd.compare_exchange_strong(expected, kFilling)) {
            port.before = before;
            port.flags = SerialFlagsOf(fd);
            port.fd.store(fd);
            // Asked once the port is remembered with its flags, so that a signal from here on
            // gives them back (giving back flags that were never changed changes nothing).
            if (!AskLowLatency(fd, port.flags)) {
                port.flags.giveBack = false;
            }
            return;
        }
    }
}

void CloseHeldPort(int fd, const termios &before) {
    GiveTerminalBack(fd, before, FlagsBefore(fd));
    ForgetPort(fd);
    ::close(fd);
}

void ReleaseHeldPortsForExit() noexcept {
    for (HeldPort &port : g_heldPorts) {
        int fd = port.fd.load();
        const termios before = port.before;
        const SerialFlagsBefore flags = port.flags;
        if (fd >= 0 && port.fd.compare_exchange_strong(fd, kFree)) {
            GiveTerminalBack(fd, before, flags);
            ::close(fd);
        }
    }
}

} // namespace pelmora
