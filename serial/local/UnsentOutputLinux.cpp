#include "serial/local/UnsentOutput.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>

namespace pelmora {

namespace {

// At 9600 baud a byte goes out each millisecond: this long with none gone means stuck.
constexpr long kStuckMs = 200;
// The most a close waits for output that does move (4 KiB, a driver's whole queue, takes
// about 4 s at 9600 baud; nothing of ours queues that much).
constexpr long kLongestDrainMs = 2000;
constexpr long kStepMs = 10;

int Queued(int fd) noexcept {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

} // namespace

void DropStuckOutput(int fd) noexcept {
    int queued = Queued(fd);
    long still = 0;
    for (long waited = 0; queued > 0; waited += kStepMs) {
        if (still >= kStuckMs || waited >= kLongestDrainMs) {
            ::tcflush(fd, TCOFLUSH);
            return;
        }
        const timespec step{0, kStepMs * 1'000'000};
        ::nanosleep(&step, nullptr);
        const int now = Queued(fd);
        still = now < queued ? 0 : still + kStepMs;
        queued = now;
    }
}

} // namespace pelmora
