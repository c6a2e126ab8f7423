#pragma once

#include <optional>
#include <string>
#include <vector>

// The UUCP lock files with which serial programs (minicom, for one) mark a port as theirs:
// LCK..<device> in a lock directory, holding the owner's process id.
namespace pelmora {

// The lock directories of this machine.
std::vector<std::string> SystemUucpLockDirs();

struct UucpLockHolder {
    int pid = 0;
    std::string lockFile;
};

// The process that holds the device at `devicePath` (links followed) by a lock file in one
// of `lockDirs`, if it is alive. A lock file whose process is gone, or that names no
// process, or names this one, holds nothing.
std::optional<UucpLockHolder> FindUucpLockHolder(const std::string &devicePath,
                                                 const std::vector<std::string> &lockDirs);

} // namespace pelmora
