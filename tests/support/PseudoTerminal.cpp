/*
 * Opens, grants and unlocks a pseudo-terminal master and records its slave's path; the master
 * stays open until the object is destroyed.
 */
#include "tests/support/PseudoTerminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace pelmora::test {

PseudoTerminal::PseudoTerminal() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A master that opened but could not be granted or unlocked is closed before the throw.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        if (m_master >= 0) {
            ::close(m_master);
        }
        throw std::runtime_error("no pseudo-terminal");
    }
    m_slavePath = ::ptsname(m_master);
}

PseudoTerminal::~PseudoTerminal() {
    ::close(m_master);
}

} // namespace pelmora::test
