/*
 * Reads a whole small kernel file with one read of at most 4096 bytes, giving nothing when the
 * open or the read fails.
 */
#include "serial/local/SmallFilePosix.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace pelmora {

std::optional<std::string> ReadSmallFile(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    // An empty file gives an empty string, not nothing.
    if (got < 0) {
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(got));
}

} // namespace pelmora
