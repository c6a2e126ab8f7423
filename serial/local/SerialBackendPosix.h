#pragma once

#include "serial/SerialBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace pelmora {

// The backend on POSIX terminals, honouring the UUCP lock files in `uucpLockDirs` (the
// platform backend looks in the system's own).
std::unique_ptr<SerialBackend> MakeSerialBackendPosix(std::vector<std::string> uucpLockDirs);

} // namespace pelmora
