// Who may use a port: other programs' UUCP lock files, and a user the device's permissions
// shut out. On a real pseudo-terminal.
#include "serial/ComPort.h"
#include "serial/SerialBackendPosix.h"
#include "serial/SystemErrorsPosix.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A pseudo-terminal, and a folder for lock files or links.
class PortAccess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelmora-access-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The lock file that lockdev and minicom write for the terminal (/dev/pts/3: LCK..pts_3).
    std::string LockFile() const {
        std::string name = m_tty.substr(std::string("/dev/").size());
        for (char &c : name) {
            c = c == '/' ? '_' : c;
        }
        return (m_dir / ("LCK.." + name)).string();
    }
    bool Open(CComPort &port) { return port.Open(m_tty.c_str(), 9600); }
    CComPort PortWithLocksHere() const {
        return CComPort(MakeSerialBackendPosix({"/nonexistent", m_dir.string()}));
    }

    test::PseudoTerminal m_terminal;
    const std::string m_tty = m_terminal.SlavePath();
    fs::path m_dir;
};

// A process id that is gone: a child already reaped.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(PortAccess, ALiveLockFileHoldsThePortAndNamesItsProcess) {
    const pid_t holder = ::getppid();
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
    std::ofstream(LockFile()) << text;
    CComPort port = PortWithLocksHere();
    EXPECT_FALSE(Open(port));
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::Busy);
    EXPECT_EQ(DescribeOpenError(port.LastOpenError(), "/dev/ttyUSB0"),
              "/dev/ttyUSB0 is in use by another program (process " + std::to_string(holder) +
                  ", by its lock file " + LockFile() + "). Close that program and try again.");
}

TEST_F(PortAccess, StaleOrEmptyLockFilesAreIgnored) {
    for (const std::string &content : {std::to_string(GonePid()) + "\n", std::string(),
                                       std::string("junk\n"), std::to_string(::getpid()) + "\n"}) {
        std::ofstream(LockFile(), std::ios::trunc) << content;
        CComPort port = PortWithLocksHere();
        EXPECT_TRUE(Open(port)) << "lock file holding '" << content << "'";
    }
}

// The user is shut out by the device's permissions: the message names the device behind the
// link and the group that owns it. Run as an ordinary user (nobody, when the test is root).
TEST_F(PortAccess, PermissionDeniedNamesTheDeviceAndItsGroup) {
    const std::string link = (m_dir / "COM3").string();
    fs::create_symlink(m_tty, link);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_tty.c_str(), 0), 0);
    struct stat info {};
    ASSERT_EQ(::stat(m_tty.c_str(), &info), 0);
    const group *owner = ::getgrgid(info.st_gid);
    const std::string groupName = owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
    const std::string expected = "Permission to use " + link + " (" + m_tty +
                                 ") was denied. Join the group '" + groupName +
                                 "' that owns the device, log in again, and try again.";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        CComPort port;
        const bool denied = !port.Open(link.c_str(), 9600) &&
                            port.LastOpenError().kind == OpenErrorKind::PermissionDenied;
        const std::string message = DescribeOpenError(port.LastOpenError(), link);
        if (!denied || message != expected) {
            std::fprintf(stderr, "got: %s\n", message.c_str());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wanted: " << expected;
}

TEST(OpenErrorText, SaysWhatWentWrongWithThePathEscaped) {
    const std::string odd = "/tmp/ports/COM3\x1b[2J";
    const std::string shown = "/tmp/ports/COM3\\x1b[2J";
    EXPECT_EQ(DescribeOpenError(OpenErrorFromErrno(ENXIO, "open"), odd),
              shown + " has no device behind it. Check that the serial adapter is plugged in, "
                      "or choose another port.");
    EXPECT_EQ(DescribeOpenError(OpenErrorFromErrno(ENOENT, "open"), odd),
              shown + " does not exist. Check that the instrument is connected.");
    EXPECT_EQ(DescribeOpenError(OpenErrorFromErrno(EBUSY, "open"), odd),
              shown + " is in use by another program. Close that program and try again.");
    EXPECT_EQ(DescribeOpenError(OpenErrorFromErrno(EACCES, "open"), odd),
              "Permission to use " + shown +
                  " was denied. Join the group that owns the device, log in again, and try "
                  "again.");
}

} // namespace
} // namespace pelmora
