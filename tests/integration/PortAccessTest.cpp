// Who may use a port: other programs that hold it (exclusive mode, flock, a UUCP lock file, or
// only an open descriptor), and a user the device's permissions shut out. On a real
// pseudo-terminal, with the other programs and the ordinary user in processes of their own.
#include "serial/ComPort.h"
#include "serial/local/SerialBackendPosix.h"
#include "serial/local/SystemErrorsPosix.h"
#include "tests/support/GoneProcess.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

constexpr uid_t kNobody = 65534;

// Makes this process an ordinary user (nobody) when it is root. Its descriptors stay readable
// in /proc to other processes of that user, as those of a program started by the user are.
bool BecomeOrdinaryUser() {
    if (::geteuid() != 0) {
        return true;
    }
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// Reads what a child writes to `fd` until it closes it or `enough` bytes have come, for at
// most a few seconds.
std::string ReadFromChild(int fd, size_t enough = std::string::npos) {
    std::string text;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    while (text.size() < enough && ::poll(&p, 1, 5000) > 0) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, enough - text.size()));
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// Opens `path` as a port in a process of its own, as root or as an ordinary user, and returns
// "opened" or the sentence that says why it was not.
std::string OpenInOtherProcess(const std::string &path, bool asOrdinaryUser) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::string said = "could not become an ordinary user";
        if (!asOrdinaryUser || BecomeOrdinaryUser()) {
            CComPort port;
            said = port.Open(path.c_str(), 9600) ? "opened"
                                                 : DescribeOpenError(port.LastOpenError(), path);
        }
        const ssize_t ignored = ::write(out[1], said.data(), said.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(out[1]);
    const std::string said = ReadFromChild(out[0]);
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

// How another program holds the terminal.
enum class Hold { Exclusive, Flock, OpenOnly };

// Another program that holds a terminal: a process that opens it, marks it as `how` says, and
// waits until the test ends it. It keeps no descriptor of the test's own.
class OtherProgram {
public:
    OtherProgram(const std::string &tty, Hold how, bool asOrdinaryUser,
                 bool alsoHoldsAnotherPtyMaster) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::dup2(ready[1], 3) < 0) {
                ::_exit(1);
            }
            ::close_range(4, ~0U, 0);
            if (asOrdinaryUser && !BecomeOrdinaryUser()) {
                ::_exit(1);
            }
            const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0 || (how == Hold::Exclusive && ::ioctl(fd, TIOCEXCL) != 0) ||
                (how == Hold::Flock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ||
                (alsoHoldsAnotherPtyMaster && ::posix_openpt(O_RDWR | O_NOCTTY) < 0) ||
                ::write(3, "r", 1) != 1) {
                ::_exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        m_ready = ReadFromChild(ready[0], 1) == "r";
        ::close(ready[0]);
    }
    ~OtherProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool Ready() const { return m_ready; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Whether the terminal is in exclusive mode now; nothing when that cannot be seen (the test
// is no root, and the terminal refuses it).
std::optional<bool> IsExclusive(const std::string &tty) {
    const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    int exclusive = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return known ? std::optional<bool>(exclusive != 0) : std::nullopt;
}

// A port that another program holds is left alone, whoever opens it: exclusive mode does not
// stop root, so it is looked at after the open, and an exclusive mode found is kept; a program
// that only has the port open is found by its descriptors, as far as the opener may read them.
// Both users are the test's own processes: root (where the test runs as root) and an ordinary
// user (nobody; the test's own user where it is no root).
TEST_F(PortAccess, APortThatAnotherProgramHoldsIsLeftAlone) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char *what;
        Hold how;
        bool holderIsRoot;
        bool openerIsRoot;
        bool holderHasAnotherPtyMaster;
        bool namesHolder; // the port is refused, naming the holder's process
        bool opens;       // the holder cannot be seen: the port is used
    } cases[] = {
        {"exclusive mode, root opens", Hold::Exclusive, true, true, false, false, false},
        {"exclusive mode, user opens", Hold::Exclusive, true, false, false, false, false},
        {"flock, root opens", Hold::Flock, false, true, false, false, false},
        {"flock, user opens", Hold::Flock, false, false, false, false, false},
        {"open only, root opens", Hold::OpenOnly, false, true, true, true, false},
        {"open only, the same user opens", Hold::OpenOnly, false, false, false, true, false},
        {"open only by root, user opens", Hold::OpenOnly, true, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && (c.holderIsRoot || c.openerIsRoot)) {
            continue; // needs root; the cases of one user run
        }
        // A terminal of its own: its exclusive mode outlives the program that set it.
        const test::PseudoTerminal terminal;
        const std::string &tty = terminal.SlavePath();
        if (root) {
            ASSERT_EQ(::chmod(tty.c_str(), 0666), 0); // the ordinary user may use the device
        }
        const OtherProgram holder(tty, c.how, !c.holderIsRoot, c.holderHasAnotherPtyMaster);
        ASSERT_TRUE(holder.Ready());
        const std::string said = OpenInOtherProcess(tty, !c.openerIsRoot);
        if (c.opens) {
            EXPECT_EQ(said, "opened");
        } else if (c.namesHolder) {
            EXPECT_EQ(said, tty + " is in use by another program (process " +
                                std::to_string(holder.Pid()) +
                                "). Close that program and try again.");
        } else {
            EXPECT_EQ(said, tty + " is in use by another program. Close that program and try "
                                  "again.");
        }
        if (root) {
            EXPECT_EQ(IsExclusive(tty), c.how == Hold::Exclusive);
        }
    }
    if (!root) {
        GTEST_SKIP() << "the cases with root need the test to run as root";
    }
}

// Pseudo-terminals are numbered per devpts instance (a container has its own): a program that
// holds the terminal of the same number in another instance holds another device.
TEST_F(PortAccess, TheSameTerminalNumberInAnotherDevptsInstanceIsAnotherDevice) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a devpts instance of its own needs root";
    }
    struct stat ours {};
    ASSERT_EQ(::stat(m_tty.c_str(), &ours), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Not the test's own master end: this process is to be no far end of any terminal.
        if (::dup2(ready[1], 3) < 0) {
            ::_exit(1);
        }
        ::close_range(4, ~0U, 0);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666") != 0) {
            ::_exit(1);
        }
        // Terminals of the new instance, up to the number of the test's own (/dev/pts/N is
        // N % 256 of major 136 + N / 256).
        const unsigned wanted = (major(ours.st_rdev) - 136) * 256 + minor(ours.st_rdev);
        std::vector<int> masters;
        unsigned number = 0;
        do {
            masters.push_back(::open("/dev/pts/ptmx", O_RDWR | O_NOCTTY));
            if (masters.back() < 0 || ::ioctl(masters.back(), TIOCGPTN, &number) != 0) {
                ::_exit(1);
            }
            const int unlock = 0;
            ::ioctl(masters.back(), TIOCSPTLCK, &unlock);
        } while (number < wanted);
        const int held =
            ::open(("/dev/pts/" + std::to_string(number)).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        struct stat theirs {};
        if (held < 0 || ::fstat(held, &theirs) != 0 || theirs.st_rdev != ours.st_rdev) {
            ::_exit(1);
        }
        for (const int master : masters) {
            ::close(master); // the far end does not count: this process holds none
        }
        if (::write(3, "r", 1) != 1) {
            ::_exit(1);
        }
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    const bool holding = ReadFromChild(ready[0], 1) == "r";
    ::close(ready[0]);
    if (holding) {
        CComPort port;
        EXPECT_TRUE(Open(port)) << DescribeOpenError(port.LastOpenError(), m_tty);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(holding) << "no devpts instance of its own could be made";
}

using test::GonePid;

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
