// ASYNC_LOW_LATENCY through TIOCSSERIAL: ftdi_sio sets the chip's latency timer to 1 ms for
// it, and puts back the timer it had when the flag is cleared.
#include "serial/local/LowLatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace pelmora {

namespace {

constexpr int kLowLatency{ASYNC_LOW_LATENCY};

// Sets only the low-latency flag: whatever else changed meanwhile is not ours.
bool SetLowLatencyFlag(int fd, bool on) noexcept {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) < 0) {
        return false;
    }
    info.flags = on ? (info.flags | kLowLatency) : (info.flags & ~kLowLatency);
    return ::ioctl(fd, TIOCSSERIAL, &info) == 0;
}

} // namespace

SerialFlagsBefore SerialFlagsOf(int fd) noexcept {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) < 0 || (info.flags & kLowLatency) != 0) {
        return {};
    }
    return {true, info.flags};
}

bool AskLowLatency(int fd, const SerialFlagsBefore &before) noexcept {
    return before.giveBack && SetLowLatencyFlag(fd, true);
}

void GiveLowLatencyBack(int fd, const SerialFlagsBefore &before) noexcept {
    if (before.giveBack) {
        SetLowLatencyFlag(fd, (before.flags & kLowLatency) != 0);
    }
}

} // namespace pelmora
