// The record file on Linux: under the XDG state folder, appended with one write under a lock.
#include "record/RecordFile.h"

#include "serial/ports/PortMap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

std::string SystemText(int err) {
    return std::strerror(err);
}

// Makes the folders that are missing, each for the user alone; the ones that exist keep their
// permissions.
std::optional<std::string> MakeFolders(const fs::path &folder) {
    if (folder.empty() || fs::is_directory(folder)) {
        return std::nullopt;
    }
    if (auto problem = MakeFolders(folder.parent_path())) {
        return problem;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return PathText(folder) + ": " + SystemText(errno);
    }
    return std::nullopt;
}

// Writes all of `bytes` at the file's end; false with errno on a failure.
bool WriteAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Closes the descriptor when it goes, on every path.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

std::optional<fs::path> RecordFilePath() {
    if (const char *only = std::getenv("PELMORA_RECORD_FILE")) {
        if (*only == '\0') {
            return std::nullopt;
        }
        return fs::path(only);
    }
    return DefaultRecordFilePath();
}

fs::path DefaultRecordFilePath() {
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && fs::path(state).is_absolute()) {
        return fs::path(state) / "pelmora" / "resets.jsonl";
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "state" / "pelmora" / "resets.jsonl";
    }
    return {};
}

std::optional<std::string> AppendRecordLine(const fs::path &file, const std::string &line) {
    if (file.empty()) {
        return "no place for it is known (HOME is not set)";
    }
    if (auto problem = MakeFolders(file.parent_path())) {
        return problem;
    }
    // O_NONBLOCK: a FIFO in its place must not hold the reset up; it is refused below.
    const Descriptor opened{::open(
        file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600)};
    const int fd = opened.fd;
    if (fd < 0 && errno == EISDIR) {
        return PathText(file) + " is not a regular file";
    }
    if (fd < 0) {
        return PathText(file) + ": " + SystemText(errno);
    }
    struct stat about {};
    if (::fstat(fd, &about) != 0) {
        return PathText(file) + ": " + SystemText(errno);
    }
    if (!S_ISREG(about.st_mode)) {
        return PathText(file) + " is not a regular file";
    }
    // One Pelmora at a time looks at the file's end and appends: the lock keeps the look and
    // the write together; O_APPEND keeps writers that take no lock from overwriting.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return PathText(file) + ": " + SystemText(errno);
        }
    }
    std::string bytes = line;
    char last = '\n';
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') {
        bytes.insert(bytes.begin(), '\n'); // ends a line that a failed write left unfinished
    }
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        return PathText(file) + ": " + SystemText(errno);
    }
    if (size == 0) {
        // A file just made is only kept once its folder's entry for it is on the disk too.
        const Descriptor folder{
            ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (folder.fd >= 0) {
            ::fsync(folder.fd);
        }
    }
    return std::nullopt;
}

} // namespace pelmora
