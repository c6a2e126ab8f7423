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
// link, and the group that owns it where joining that group lets one in; where it does not (a
// mode of 0600, a device of group root), it says that only the owner may open it and how
// access is given. Run as an ordinary user (nobody, when the test is root).
TEST_F(PortAccess, PermissionDeniedGivesTheAdviceThatFitsTheDevice) {
    const std::string link = (m_dir / "COM3").string();
    fs::create_symlink(m_tty, link);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    // A group of users that may hold the device: tty where there is one.
    const group *tty = ::getgrnam("tty");
    const gid_t users = tty != nullptr ? tty->gr_gid : 5;
    const std::string groupName = tty != nullptr ? "tty" : "5";
    const std::string denied = "Permission to use " + link + " (" + m_tty + ") was denied";
    const std::string onlyOwner =
        denied + ": only its owner may open it, as no group of users is let in. A udev rule "
                 "(for example GROUP=\"dialout\", MODE=\"0660\") or the distribution's serial "
                 "group gives access; then log in again.";
    const struct {
        mode_t mode;
        gid_t group;
        std::string expected;
    } cases[] = {
        {0660, users,
         denied + ". Join the group '" + groupName +
             "' that owns the device, log in again, and try again."},
        {0600, users, onlyOwner},
        {0, users, onlyOwner},
        {0660, 0, onlyOwner},
    };
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing the device's group needs root";
    }
    for (const auto &c : cases) {
        ASSERT_EQ(::chown(m_tty.c_str(), static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(::chmod(m_tty.c_str(), c.mode), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(2);
            }
            CComPort port;
            const bool refused = !port.Open(link.c_str(), 9600) &&
                                 port.LastOpenError().kind == OpenErrorKind::PermissionDenied;
            const std::string message = DescribeOpenError(port.LastOpenError(), link);
            if (!refused || message != c.expected) {
                std::fprintf(stderr, "got: %s\n", message.c_str());
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "mode " << std::oct << c.mode << std::dec << ", group " << c.group
            << "; wanted: " << c.expected;
    }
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
