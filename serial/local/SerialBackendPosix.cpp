// The serial link on POSIX terminals: exclusive open, raw 8N1 without flow control, and
// waits that block in poll() for the time that remains.
#include "serial/local/SerialBackendPosix.h"
#include "serial/SerialBackend.h"
#include "serial/local/HeldPortsPosix.h"
#include "serial/local/PortHoldersLinux.h"
#include "serial/local/SerialTerminalLinux.h"
#include "serial/local/SystemErrorsPosix.h"
#include "serial/local/UucpLockPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

namespace pelmora {

namespace {

constexpr int kWriteWaitMs = 1000;

std::optional<speed_t> SpeedOf(int baudRate) {
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return std::nullopt;
    }
}

// The errors with which a terminal says that its device has gone (unplugged, hung up).
bool MeansDeviceGone(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}

int PollOnce(int fd, short events, int waitMs) {
    pollfd p{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? p.revents : 0;
}

class PosixSerialDevice final : public SerialDevice {
public:
    PosixSerialDevice(int fd, const termios &before) : m_fd(fd), m_before(before) {}
    ~PosixSerialDevice() override { CloseHeldPort(m_fd, m_before); }
    PosixSerialDevice(const PosixSerialDevice &) = delete;
    PosixSerialDevice &operator=(const PosixSerialDevice &) = delete;

    void Purge() override {
        // Input only: the output of a port just opened holds nothing of ours (a close waits
        // for it to drain), and on a pseudo-terminal an output flush would throw away what
        // the other end has not read yet.
        ::tcflush(m_fd, TCIFLUSH);
        m_begin = m_end = 0;
    }

    IoStatus WriteByte(unsigned char byte) override {
        const IoStatus first = WriteOnce(byte);
        if (first != IoStatus::Pending) {
            return first;
        }
        // The device's queue is full: wait for room, as long as a write may take.
        const int revents = PollOnce(m_fd, POLLOUT, kWriteWaitMs);
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return IoStatus::Lost;
        }
        if ((revents & POLLOUT) == 0) {
            return IoStatus::Failed;
        }
        const IoStatus second = WriteOnce(byte);
        return second == IoStatus::Done ? IoStatus::Pending : second;
    }

    ReadResult BytesWaiting() override {
        if (m_begin < m_end) {
            return {IoStatus::Done, static_cast<int>(m_end - m_begin)};
        }
        m_begin = m_end = 0;
        int queued = 0;
        if (::ioctl(m_fd, TIOCINQ, &queued) < 0) {
            return {MeansDeviceGone(errno) ? IoStatus::Lost : IoStatus::Failed, 0};
        }
        if (queued == 0) {
            // An empty queue may also be a device that has gone: a hang-up shows in poll(),
            // and an unplugged USB adapter reads 0 bytes while poll() calls it readable.
            const int revents = PollOnce(m_fd, POLLIN, 0);
            if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return {IoStatus::Lost, 0};
            }
            if ((revents & POLLIN) == 0) {
                return {IoStatus::Done, 0};
            }
        }
        // Take in everything that has arrived at once, so that reading a reply byte by byte
        // costs no system call per byte.
        const ssize_t got = ::read(m_fd, m_received.data(), m_received.size());
        if (got > 0) {
            m_end = static_cast<size_t>(got);
            return {IoStatus::Done, static_cast<int>(got)};
        }
        if ((got == 0 && queued == 0) || (got < 0 && MeansDeviceGone(errno))) {
            return {IoStatus::Lost, 0};
        }
        return {IoStatus::Done, 0};
    }

    ReadResult Read(char *buffer, int maxCount, int /*waitMs*/) override {
        // Only bytes already taken in are handed out, so the read ends at once.
        const size_t count = std::min(m_end - m_begin, static_cast<size_t>(std::max(maxCount, 0)));
        std::memcpy(buffer, m_received.data() + m_begin, count);
        m_begin += count;
        return {IoStatus::Done, static_cast<int>(count)};
    }

    void WaitForInput(std::chrono::steady_clock::time_point deadline) override {
        using namespace std::chrono;
        if (m_begin < m_end) {
            return;
        }
        // The kernel may wake a wait late by 0.1 % of its length; the last stretch is taken
        // as a short wait of its own, so that a long read ends within a fraction of a
        // millisecond of its limit.
        constexpr auto kLastStretch = milliseconds(20);
        for (;;) {
            const auto left = deadline - steady_clock::now();
            if (left <= nanoseconds::zero()) {
                return;
            }
            const auto step = left > kLastStretch * 2 ? left - kLastStretch : left;
            const auto stepNs = duration_cast<nanoseconds>(step).count();
            const timespec timeout{static_cast<time_t>(stepNs / 1'000'000'000),
                                   static_cast<long>(stepNs % 1'000'000'000)};
            pollfd p{m_fd, POLLIN, 0};
            if (::ppoll(&p, 1, &timeout, nullptr) != 0) {
                return; // input, a hang-up, or a signal: the caller looks again
            }
        }
    }

private:
    IoStatus WriteOnce(unsigned char byte) {
        for (;;) {
            const ssize_t put = ::write(m_fd, &byte, 1);
            if (put == 1) {
                return IoStatus::Done;
            }
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return IoStatus::Pending;
            }
            return put < 0 && MeansDeviceGone(errno) ? IoStatus::Lost : IoStatus::Failed;
        }
    }

    int m_fd;
    termios m_before; // the settings found at open
    // Bytes taken in from the device and not yet handed out: [m_begin, m_end).
    std::array<char, 4096> m_received{};
    size_t m_begin = 0;
    size_t m_end = 0;
};

// Applies 8N1, raw, no flow control and the rate to the settings found; DTR and RTS up.
bool ConfigureLine(int fd, termios tio, speed_t speed, OpenError &error) {
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) < 0 || ::cfsetospeed(&tio, speed) < 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) < 0) {
        error = OpenErrorFromErrno(errno, "line settings refused");
        return false;
    }
    const int lines = TIOCM_DTR | TIOCM_RTS;
    // Pseudo-terminals and some adapters have no modem lines; that is no reason to fail.
    if (::ioctl(fd, TIOCMBIS, &lines) < 0 && errno != ENOTTY && errno != EINVAL) {
        error = OpenErrorFromErrno(errno, "modem lines refused");
        return false;
    }
    return true;
}

// Names the node behind the path and the group that owns it, so that the user is told which
// group to join (not every system calls it dialout).
void NameRefusingDevice(const std::string &devicePath, OpenError &error) {
    std::error_code resolveError;
    const std::filesystem::path device = std::filesystem::canonical(devicePath, resolveError);
    if (!resolveError) {
        error.device = device.string();
    }
    struct stat info {};
    if (::stat(devicePath.c_str(), &info) != 0) {
        return;
    }
    // Joining the group helps only where the group may read and write, and no one should
    // join root for a port.
    error.onlyOwner =
        (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || info.st_gid == 0;
    group entry{};
    group *found = nullptr;
    std::array<char, 4096> names{};
    if (::getgrgid_r(info.st_gid, &entry, names.data(), names.size(), &found) == 0 &&
        found != nullptr) {
        error.group = found->gr_name;
    } else {
        error.group = std::to_string(info.st_gid);
    }
}

// True, with the error set, when there is a reason why the device is no serial port.
bool RefuseNonSerialPort(const std::optional<std::string> &reason, OpenError &error) {
    if (!reason) {
        return false;
    }
    error = {OpenErrorKind::NotASerialPort, 0, {}};
    error.whatItIs = *reason;
    return true;
}

// True, with the error set, when another program holds the port that `fd` has just opened
// without being stopped: root opens a port in exclusive mode all the same, and a program that
// merely has the port open marks it in no way but its descriptor.
bool RefuseHeldPort(int fd, const struct stat &node, OpenError &error) {
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        error = OpenErrorFromErrno(EBUSY, "exclusive mode");
        return true;
    }
    if (const auto holder = FindOtherProcessHolding(node)) {
        error = OpenErrorFromErrno(EBUSY, "open by another process");
        error.holderPid = *holder;
        return true;
    }
    return false;
}

class SerialBackendPosix final : public SerialBackend {
public:
    explicit SerialBackendPosix(std::vector<std::string> uucpLockDirs)
        : m_uucpLockDirs(std::move(uucpLockDirs)) {}

    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int baudRate,
                                       OpenError &error) override {
        const std::optional<speed_t> speed = SpeedOf(baudRate);
        if (!speed) {
            error = OpenErrorFromErrno(EINVAL, "unsupported baud rate");
            return nullptr;
        }
        // Refused before it is opened, since opening a terminal may already change its lines;
        // and once more by what was opened, in case the path has changed in between.
        struct stat named {};
        if (::stat(devicePath.c_str(), &named) == 0 &&
            RefuseNonSerialPort(WhyNotASerialPort(devicePath, kSysDevChar), error)) {
            return nullptr;
        }
        // A program that marks the port only by a lock file holds it all the same.
        if (const auto holder = FindUucpLockHolder(devicePath, m_uucpLockDirs)) {
            error = {OpenErrorKind::Busy, 0, {}};
            error.holderPid = holder->pid;
            error.lockFile = holder->lockFile;
            return nullptr;
        }
        const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = OpenErrorFromErrno(errno, "open");
            if (error.kind == OpenErrorKind::PermissionDenied) {
                NameRefusingDevice(devicePath, error);
            }
            return nullptr;
        }
        struct stat opened {};
        const bool isDevice = ::fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode);
        if (RefuseNonSerialPort(isDevice ? WhyNotASerialTerminal(opened.st_rdev, kSysDevChar)
                                         : "it is not a character device",
                                error)) {
            ::close(fd);
            return nullptr;
        }
        // Lock first, so that nothing about a port held by another program is changed.
        if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
            error = OpenErrorFromErrno(errno, "lock");
            ::close(fd);
            return nullptr;
        }
        if (RefuseHeldPort(fd, opened, error)) {
            ::close(fd);
            return nullptr;
        }
        // What is found here is put back at close, whichever way the port is closed.
        termios before{};
        if (::tcgetattr(fd, &before) < 0) {
            error = OpenErrorFromErrno(errno, "not a serial port");
            ::close(fd);
            return nullptr;
        }
        HoldPort(fd, before);
        if (::ioctl(fd, TIOCEXCL) < 0) {
            error = OpenErrorFromErrno(errno, "exclusive mode");
            CloseHeldPort(fd, before);
            return nullptr;
        }
        if (!ConfigureLine(fd, before, *speed, error)) {
            CloseHeldPort(fd, before);
            return nullptr;
        }
        return std::make_unique<PosixSerialDevice>(fd, before);
    }

private:
    std::vector<std::string> m_uucpLockDirs;
};

} // namespace

std::unique_ptr<SerialBackend> MakeSerialBackendPosix(std::vector<std::string> uucpLockDirs) {
    return std::make_unique<SerialBackendPosix>(std::move(uucpLockDirs));
}

std::unique_ptr<SerialBackend> MakeOsSerialBackend() {
    return MakeSerialBackendPosix(SystemUucpLockDirs());
}

} // namespace pelmora
