#pragma once

#include "serial/OpenError.h"

#include <windows.h>

#include <string>

namespace pelmora {

// The errors with which Windows says that a port's device has gone: access denied, as a
// port that closes itself answers, and what an unplugged adapter or a hung-up line gives
// (real USB-serial drivers answer an unplug with any of them, 55, 433 and 1117 included).
// Not ERROR_OPERATION_ABORTED: that is our own cancel of a wait that ran out.
bool MeansDeviceGone(DWORD error);

// Maps a Win32 error from opening a port to its category, with the system's text for it.
OpenError OpenErrorFromWin32(DWORD error, const std::string &what);

} // namespace pelmora
