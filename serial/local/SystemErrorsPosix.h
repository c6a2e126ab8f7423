#pragma once

#include "serial/OpenError.h"

#include <string>

namespace pelmora {

// Maps an errno value from open(), flock() or a terminal ioctl to its category, with the
// system's text for it.
OpenError OpenErrorFromErrno(int err, const std::string &what);

} // namespace pelmora
