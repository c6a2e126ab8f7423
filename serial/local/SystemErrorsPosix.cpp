/*
 * Sorts an errno value from opening a port into an OpenError category, keeping the number and
 * joining the caller's label to the system's text.
 */
#include "serial/local/SystemErrorsPosix.h"

#include <cerrno>
#include <cstring>

namespace pelmora {

OpenError OpenErrorFromErrno(int err, const std::string &what) {
    OpenErrorKind kind = OpenErrorKind::Other;
    switch (err) {
    case EBUSY:
    // A lock already held, refused without blocking, gives EWOULDBLOCK, so the port counts as
    // busy.
    case EWOULDBLOCK:
        kind = OpenErrorKind::Busy;
        break;
    case EACCES:
    case EPERM:
        kind = OpenErrorKind::PermissionDenied;
        break;
    case ENOENT:
    case ENOTDIR:
        kind = OpenErrorKind::NotFound;
        break;
    case ENODEV:
    case ENXIO:
        kind = OpenErrorKind::NoDevice;
        break;
    default:
        break;
    }
    return {kind, err, what + ": " + std::strerror(err)};
}

} // namespace pelmora
