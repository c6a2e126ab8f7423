/*
 * Opens a pseudo-terminal pair and keeps both descriptors, and reads back the output speed set on
 * the slave side as bits per second. Any step of Open that fails closes what was opened and
 * reports the call's name with errno's text.
 */
#include "tools/sim/PtyPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {

// Maps the termios speed constants to numbers; any speed outside this list gives 0.
int BitsPerSecond(speed_t speed) {
    switch (speed) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

} // namespace

PtyPort::~PtyPort() {
    Close();
}

bool PtyPort::Open(std::string &error) {
    const auto fail = [&](const char *what) {
        error = std::string(what) + ": " + std::strerror(errno);
        Close();
        return false;
    };
    // Non-blocking, so reads and writes on the master return EAGAIN instead of waiting.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0)
        return fail("grantpt");
    if (unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_slavePath = name;
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail("open slave");
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return fail("tcgetattr");
    // Raw mode on the slave: bytes pass unchanged, with no echo, line editing or CR/NL
    // translation.
    cfmakeraw(&tio);
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    return true;
}

int PtyPort::Baud() const {
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return 0;
    return BitsPerSecond(cfgetospeed(&tio));
}

void PtyPort::Close() {
    if (m_master >= 0)
        close(m_master);
    if (m_slave >= 0)
        close(m_slave);
    // Resetting to -1 lets Close run again, from the destructor or after a failed Open, without
    // closing the descriptors twice.
    m_master = m_slave = -1;
}

} // namespace pelmora::sim
