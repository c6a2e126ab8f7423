#include "serial/local/PortHoldersLinux.h"

#include "serial/local/SmallFilePosix.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace pelmora {

namespace {

constexpr unsigned kPtySlaveMajor = 136; // /dev/pts/N, over up to 8 majors of 256 minors
constexpr unsigned kPtySlaveMajors = 8;

// The number N of /dev/pts/N, or -1 for a device that is no pseudo-terminal slave.
long PtyIndex(dev_t rdev) {
    const unsigned majorNumber = major(rdev);
    if (majorNumber < kPtySlaveMajor || majorNumber >= kPtySlaveMajor + kPtySlaveMajors) {
        return -1;
    }
    return static_cast<long>((majorNumber - kPtySlaveMajor) * 256 + minor(rdev));
}

// A directory read through the descriptor it is opened with; closed when it goes.
class DirStream {
public:
    explicit DirStream(int fd) : m_dir(fd >= 0 ? ::fdopendir(fd) : nullptr) {
        if (fd >= 0 && m_dir == nullptr) {
            ::close(fd);
        }
    }
    ~DirStream() {
        if (m_dir != nullptr) {
            ::closedir(m_dir);
        }
    }
    DirStream(const DirStream &) = delete;
    DirStream &operator=(const DirStream &) = delete;

    DIR *get() const { return m_dir; }

private:
    DIR *m_dir;
};

bool IsNumber(const char *name) {
    if (*name == '\0') {
        return false;
    }
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') {
            return false;
        }
    }
    return true;
}

// What the other processes hold, as far as this one may read their descriptors.
struct ProcessDevices {
    struct Device {
        pid_t pid;
        dev_t fileSystem; // of the node: pseudo-terminals are numbered per devpts instance
        dev_t rdev;
    };
    struct PtyMaster {
        pid_t pid;
        long ptyIndex;
    };
    std::vector<Device> devices;       // character devices under /dev
    std::vector<PtyMaster> ptyMasters; // master ends of pseudo-terminals

    std::optional<pid_t> HolderOf(const struct stat &node) const {
        const long ptyIndex = PtyIndex(node.st_rdev);
        for (const Device &device : devices) {
            const auto farEnd = [&](const PtyMaster &master) {
                return master.pid == device.pid && master.ptyIndex == ptyIndex;
            };
            if (device.rdev == node.st_rdev &&
                (ptyIndex < 0 || (device.fileSystem == node.st_dev &&
                                  std::none_of(ptyMasters.begin(), ptyMasters.end(), farEnd)))) {
                return device.pid;
            }
        }
        return std::nullopt;
    }
};

// Adds the devices that process `pid` holds. Only descriptors of nodes under /dev are looked
// at closely: following any other (a file on a network share that has stopped answering)
// could hold the open up.
void AddDevicesOf(pid_t pid, const std::string &processDir, ProcessDevices &found) {
    // Another user's descriptors are closed to an ordinary user: that process is not seen.
    const DirStream fdDir(::open((processDir + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fdDir.get() == nullptr) {
        return;
    }
    const int fds = ::dirfd(fdDir.get());
    std::array<char, 256> buffer{};
    while (const dirent *entry = ::readdir(fdDir.get())) {
        const ssize_t length = ::readlinkat(fds, entry->d_name, buffer.data(), buffer.size());
        if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
            continue; // closed meanwhile, or a name longer than a device's
        }
        const std::string_view target(buffer.data(), static_cast<size_t>(length));
        if (target == "/dev/ptmx" || target == "/dev/pts/ptmx") {
            // The kernel tells which pseudo-terminal a master end is in its fdinfo.
            const std::string info =
                ReadSmallFile(processDir + "/fdinfo/" + entry->d_name).value_or("");
            const auto field = info.find("tty-index:");
            if (field != std::string::npos) {
                found.ptyMasters.push_back(
                    {pid,
                     std::strtol(info.c_str() + field + std::strlen("tty-index:"), nullptr, 10)});
            }
            continue;
        }
        // Sockets and pipes have no path ("socket:[1234]"); files elsewhere are no devices.
        struct stat info {};
        if (target.starts_with("/dev/") && ::fstatat(fds, entry->d_name, &info, 0) == 0 &&
            S_ISCHR(info.st_mode)) {
            found.devices.push_back({pid, info.st_dev, info.st_rdev});
        }
    }
}

ProcessDevices LookThroughProc() {
    ProcessDevices found;
    const DirStream proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.get() == nullptr) {
        return found;
    }
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(proc.get())) {
        if (!IsNumber(entry->d_name)) {
            continue;
        }
        const auto pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid != self) {
            AddDevicesOf(pid, std::string("/proc/") + entry->d_name, found);
        }
    }
    return found;
}

// Opens made at the same time (a scan of many ports) share one look through /proc: each open
// takes the first look that begins after it has asked, so that a holder that had the port
// open before that is seen, and the cost of many opens at once stays that of a few looks.
class SharedLooks {
public:
    std::optional<pid_t> HolderOf(const struct stat &node) {
        std::unique_lock lock(m_mutex);
        const std::uint64_t needed = m_begun + 1;
        while (m_finished < needed) {
            if (m_running) {
                m_done.wait(lock);
                continue;
            }
            m_running = true;
            const std::uint64_t look = ++m_begun;
            lock.unlock();
            ProcessDevices found = LookThroughProc();
            lock.lock();
            m_latest = std::move(found);
            m_finished = look;
            m_running = false;
            m_done.notify_all();
        }
        return m_latest.HolderOf(node);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::uint64_t m_begun = 0;    // looks begun so far
    std::uint64_t m_finished = 0; // the number of the latest look finished
    bool m_running = false;
    ProcessDevices m_latest;
};

} // namespace

std::optional<pid_t> FindOtherProcessHolding(const struct stat &node) {
    static SharedLooks looks;
    return looks.HolderOf(node);
}

} // namespace pelmora
