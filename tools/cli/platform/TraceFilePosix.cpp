#include "tools/cli/platform/TraceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::cli {

namespace {

// What the node is when it can't take a trace; empty for a file or a FIFO.
std::string NotForATrace(mode_t mode) {
    if (S_ISREG(mode) || S_ISFIFO(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return "it is a directory";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is a device (a terminal or another device), not a file";
}

} // namespace

std::FILE *OpenTraceFile(const std::string &path, std::string &problem) {
    // Looked at before opening: opening a device can already act on it (a serial port
    // raises its lines), and opening a terminal can make it the program's own.
    struct stat node {};
    if (::stat(path.c_str(), &node) == 0 && !(problem = NotForATrace(node.st_mode)).empty()) {
        return nullptr;
    }
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
        return nullptr;
    }
    // The node may have changed since it was looked at; what was opened is what counts.
    if (::fstat(fd, &node) != 0 || !(problem = NotForATrace(node.st_mode)).empty() ||
        (S_ISREG(node.st_mode) && ::ftruncate(fd, 0) != 0)) {
        if (problem.empty()) {
            problem = std::strerror(errno);
        }
        ::close(fd);
        return nullptr;
    }
    // Writes may wait for a slow reader of a FIFO; only the open must never wait.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = ::fdopen(fd, "w");
    if (file == nullptr) {
        problem = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

} // namespace pelmora::cli
