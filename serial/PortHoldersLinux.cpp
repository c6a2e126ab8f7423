#include "serial/PortHoldersLinux.h"

#include "serial/SmallFilePosix.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// A directory of /proc, read through the descriptor it is opened with; closed when it goes.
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

// Where descriptor `name` of the directory `fds` leads, as the kernel names it; empty for
// something that is not a path (a socket, a pipe) or that has gone.
std::string_view LinkTarget(int fds, const char *name, std::array<char, 256> &buffer) {
    const ssize_t length = ::readlinkat(fds, name, buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        return {};
    }
    return {buffer.data(), static_cast<size_t>(length)};
}

// True when the process whose descriptors `fds` lists holds the master end of the
// pseudo-terminal numbered `ptyIndex`: the kernel tells the number in the descriptor's fdinfo.
bool HoldsPtyMaster(const std::string &processDir, DIR *fdDir, long ptyIndex) {
    const int fds = ::dirfd(fdDir);
    std::array<char, 256> buffer{};
    ::rewinddir(fdDir);
    while (const dirent *entry = ::readdir(fdDir)) {
        const std::string_view target = LinkTarget(fds, entry->d_name, buffer);
        if (target != "/dev/ptmx" && target != "/dev/pts/ptmx") {
            continue;
        }
        const std::string info =
            ReadSmallFile(processDir + "/fdinfo/" + entry->d_name).value_or("");
        const auto field = info.find("tty-index:");
        if (field != std::string::npos &&
            std::strtol(info.c_str() + field + std::strlen("tty-index:"), nullptr, 10) ==
                ptyIndex) {
            return true;
        }
    }
    return false;
}

// True when one of the descriptors in `fds` is the device numbered `rdev`. Only descriptors
// of nodes under /dev are looked at closely: following any other (a file on a network share
// that has stopped answering) could hold the open up.
bool HasDeviceOpen(DIR *fdDir, dev_t rdev) {
    const int fds = ::dirfd(fdDir);
    std::array<char, 256> buffer{};
    ::rewinddir(fdDir);
    while (const dirent *entry = ::readdir(fdDir)) {
        if (!LinkTarget(fds, entry->d_name, buffer).starts_with("/dev/")) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fds, entry->d_name, &info, 0) == 0 && S_ISCHR(info.st_mode) &&
            info.st_rdev == rdev) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<pid_t> FindOtherProcessHolding(dev_t rdev) {
    DirStream proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.get() == nullptr) {
        return std::nullopt;
    }
    const pid_t self = ::getpid();
    const long ptyIndex = PtyIndex(rdev);
    while (const dirent *entry = ::readdir(proc.get())) {
        if (!IsNumber(entry->d_name)) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid == self) {
            continue;
        }
        const std::string processDir = std::string("/proc/") + entry->d_name;
        // Another user's descriptors are closed to an ordinary user: that process is not seen.
        const DirStream fds(
            ::open((processDir + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fds.get() != nullptr && HasDeviceOpen(fds.get(), rdev) &&
            !(ptyIndex >= 0 && HoldsPtyMaster(processDir, fds.get(), ptyIndex))) {
            return pid;
        }
    }
    return std::nullopt;
}

} // namespace pelmora
