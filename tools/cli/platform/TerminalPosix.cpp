#include "tools/cli/platform/Terminal.h"

#include "serial/local/SerialTerminalLinux.h"
#include "tools/cli/platform/SignalExit.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <langinfo.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::cli {

void HoldStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free descriptor is the closed one. Opened for the other direction, the
        // null device refuses reads of standard input and writes of the output (EBADF).
        const int standIn = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::close(standIn);
        }
    }
}

bool CloseStandardStream(std::FILE *stream) {
    return ::close(::fileno(stream)) == 0;
}

bool InputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

InputLine ReadInputLine(std::string &line) {
    // Byte by byte from the descriptor, with no buffer of its own: what follows the line
    // stays unread, and a read error is told apart from the end of input.
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            // A signal that the program only noted stops the question; any other is no reason.
            if (NotedInterruption()) {
                return InputLine::Interrupted;
            }
            continue;
        }
        if (n < 0) {
            return InputLine::ReadError;
        }
        if (n == 0) {
            // Text typed without Enter before Ctrl-D was never confirmed as an answer.
            return InputLine::EndOfInput;
        }
        if (c == '\n') {
            if (line.ends_with('\r')) {
                line.pop_back();
            }
            return InputLine::Line;
        }
        line += c;
    }
}

bool PeopleReadUtf8Here() {
    // Asked of the environment's locale, then back to the C locale that the rest of the
    // program reads bytes in.
    const char *set = std::setlocale(LC_CTYPE, "");
    const bool utf8 = set != nullptr && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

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

bool IsSystemConsolePort(const PortNames &names, int n) {
    const std::string path = names.DevicePath(n);
    return !path.empty() && IsSystemConsole(path, names.Roots().sysClassTty);
}

const PortWords kPortWords{
    "a device path such as /dev/ttyUSB0",
    true,
    "When PELMORA_DEVICE_DIR is set, only its entries named COM<n> count.",
    "$XDG_CONFIG_HOME/pelmora/ports (else ~/.config/pelmora/ports), then /etc/pelmora/ports",
};

} // namespace pelmora::cli
