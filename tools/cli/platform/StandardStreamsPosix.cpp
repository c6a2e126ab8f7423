#include "tools/cli/platform/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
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

} // namespace pelmora::cli
