// Who may use a port on a real driver: another program that holds it (a second Pelmora,
// exclusive mode, flock, a UUCP lock file) keeps it, whether it and Pelmora run as root or as an
// ordinary user in the dialout group, with the same words and exit status as on a
// pseudo-terminal. Root passes a real driver's exclusive mode at open, so what holds the port is
// looked at after the open as well.
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"
#include "tests/support/GoneProcess.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using test::PluggedAdapter;
using test::SimRecord;
using test::WaitUntil;

// Who runs a program. The dialout user is made by the guest (guest-run); nobody is in no group
// that may open the adapter.
enum class Who { Root, DialoutUser, Nobody };

std::string UserName(Who who) {
    const char *dialout = std::getenv("PELMORA_DIALOUT_USER");
    return who == Who::Nobody ? "nobody" : dialout != nullptr ? dialout : "";
}

// Makes this process `who`, with that user's groups; true when it is.
bool Become(Who who) {
    if (who == Who::Root) {
        return true;
    }
    const passwd *user = ::getpwnam(UserName(who).c_str());
    return user != nullptr && ::initgroups(user->pw_name, user->pw_gid) == 0 &&
           ::setgid(user->pw_gid) == 0 && ::setuid(user->pw_uid) == 0;
}

test::ProgramResult RunCliAs(Who who, const std::vector<std::string> &args) {
    if (who == Who::Root) {
        return test::RunCli(args);
    }
    const passwd *user = ::getpwnam(UserName(who).c_str());
    if (user == nullptr) {
        return {-1, "", "no user " + UserName(who)};
    }
    std::vector<std::string> command = {"--reuid=" + std::to_string(user->pw_uid),
                                        "--regid=" + std::to_string(user->pw_gid), "--init-groups",
                                        "--", test::CliPath()};
    command.insert(command.end(), args.begin(), args.end());
    return test::RunProgram("/usr/bin/setpriv", command);
}

// How the port is held while Pelmora tries it.
enum class HeldBy { Nothing, Pelmora, Exclusive, Flock, LiveLockFile, StaleLockFile };

// Another process that holds the port until it is ended: a second Pelmora in the middle of a
// long block read, or a program that opens the port and marks it.
class Holder {
public:
    Holder(HeldBy how, Who who, const PluggedAdapter &adapter)
        : m_how(how), m_simName(adapter.Name()) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        const std::string tty = "/dev/" + adapter.Tty();
        const std::string cli = test::CliPath();
        const std::string com = adapter.Com();
        const SimRecord record(adapter.Name());
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!Become(who)) {
                ::_exit(1);
            }
            if (how == HeldBy::Pelmora) {
                const int devNull = ::open("/dev/null", O_RDWR);
                for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                    ::dup2(devNull, fd);
                }
                ::execl(cli.c_str(), cli.c_str(), "mem", "read", com.c_str(), "0", "--block=4096",
                        nullptr);
                ::_exit(127);
            }
            const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0 || (how == HeldBy::Exclusive && ::ioctl(fd, TIOCEXCL) != 0) ||
                (how == HeldBy::Flock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ||
                ::write(ready[1], "r", 1) != 1) {
                ::_exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        if (how == HeldBy::Pelmora) {
            // It holds the port once it reads the instrument's memory.
            m_ready = WaitUntil(
                [&] {
                    for (const std::string &line : record.SoFar()) {
                        if (line.find("!!READ") != std::string::npos) {
                            return true;
                        }
                    }
                    return false;
                },
                std::chrono::seconds(20));
        } else {
            char byte = 0;
            m_ready = ::read(ready[0], &byte, 1) == 1;
        }
        ::close(ready[0]);
    }
    ~Holder() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM); // a Pelmora gives the port back as it ends
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_how == HeldBy::Pelmora) {
            // The simulator records the last lines the second Pelmora sent a moment later: they
            // are not the next case's.
            SimRecord(m_simName).Since();
        }
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool Ready() const { return m_ready; }

private:
    HeldBy m_how;
    std::string m_simName;
    pid_t m_pid = -1;
    bool m_ready = false;
};

// A UUCP lock file for the port, as minicom or lockdev write it, removed when the case ends.
class LockFile {
public:
    LockFile(const std::string &tty, pid_t pid) : m_path("/run/lock/LCK.." + tty) {
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
        std::ofstream(m_path) << text;
    }
    ~LockFile() { fs::remove(m_path); }
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // The path by which Pelmora finds it: the first lock folder that leads to it.
    std::string FoundAs() const {
        const std::string viaVar = "/var/lock/" + fs::path(m_path).filename().string();
        return fs::exists(viaVar) ? viaVar : m_path;
    }

private:
    std::string m_path;
};

using test::GonePid;

enum class Outcome { Opens, InUse, InUseByLockFile, NotInGroup };

TEST(RealDriversAccess, AHeldPortIsLeftAloneByRootAndByTheDialoutUser) {
    ASSERT_FALSE(UserName(Who::DialoutUser).empty()) << "the guest made no dialout user";
    PluggedAdapter adapter("access", "PELMORA-X", {"--reply-delay", "300"});
    const std::string tty = "/dev/" + adapter.Tty();
    const group *dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    // udev gives the node its group once the adapter is up.
    ASSERT_TRUE(WaitUntil(
        [&] {
            struct stat node {};
            return ::stat(tty.c_str(), &node) == 0 && node.st_gid == dialout->gr_gid;
        },
        std::chrono::seconds(10)));

    const struct {
        const char *what;
        HeldBy heldBy;
        Who holder;
        Who opener;
        Outcome outcome;
    } cases[] = {
        {"a second Pelmora as root, root opens", HeldBy::Pelmora, Who::Root, Who::Root,
         Outcome::InUse},
        {"a second Pelmora as the user, the user opens", HeldBy::Pelmora, Who::DialoutUser,
         Who::DialoutUser, Outcome::InUse},
        {"a second Pelmora as the user, root opens", HeldBy::Pelmora, Who::DialoutUser, Who::Root,
         Outcome::InUse},
        {"exclusive mode by root, root opens", HeldBy::Exclusive, Who::Root, Who::Root,
         Outcome::InUse},
        {"exclusive mode by root, the user opens", HeldBy::Exclusive, Who::Root, Who::DialoutUser,
         Outcome::InUse},
        {"exclusive mode by the user, root opens", HeldBy::Exclusive, Who::DialoutUser, Who::Root,
         Outcome::InUse},
        {"flock by root, the user opens", HeldBy::Flock, Who::Root, Who::DialoutUser,
         Outcome::InUse},
        {"flock by the user, root opens", HeldBy::Flock, Who::DialoutUser, Who::Root,
         Outcome::InUse},
        {"a live lock file, root opens", HeldBy::LiveLockFile, Who::Root, Who::Root,
         Outcome::InUseByLockFile},
        {"a live lock file, the user opens", HeldBy::LiveLockFile, Who::Root, Who::DialoutUser,
         Outcome::InUseByLockFile},
        {"a stale lock file, root opens", HeldBy::StaleLockFile, Who::Root, Who::Root,
         Outcome::Opens},
        {"a stale lock file, the user opens", HeldBy::StaleLockFile, Who::Root, Who::DialoutUser,
         Outcome::Opens},
        {"nothing, a user outside dialout opens", HeldBy::Nothing, Who::Root, Who::Nobody,
         Outcome::NotInGroup},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Holder> holder;
        if (c.heldBy == HeldBy::Pelmora || c.heldBy == HeldBy::Exclusive ||
            c.heldBy == HeldBy::Flock) {
            holder.emplace(c.heldBy, c.holder, adapter);
            ASSERT_TRUE(holder->Ready());
        }
        std::optional<LockFile> lock;
        if (c.heldBy == HeldBy::LiveLockFile || c.heldBy == HeldBy::StaleLockFile) {
            lock.emplace(adapter.Tty(), c.heldBy == HeldBy::LiveLockFile ? ::getpid() : GonePid());
        }
        const SimRecord record(adapter.Name());
        const auto result = RunCliAs(c.opener, {"identify", adapter.Com()});
        switch (c.outcome) {
        case Outcome::Opens:
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            EXPECT_EQ(result.err, "");
            break;
        case Outcome::InUse:
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err,
                      tty + " is in use by another program. Close that program and try again.\n");
            break;
        case Outcome::InUseByLockFile:
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err, tty + " is in use by another program (process " +
                                      std::to_string(::getpid()) + ", by its lock file " +
                                      lock->FoundAs() + "). Close that program and try again.\n");
            break;
        case Outcome::NotInGroup:
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err, "Permission to use " + tty +
                                      " was denied. Join the group 'dialout' that owns the "
                                      "device, log in again, and try again.\n");
            break;
        }
        if (c.outcome != Outcome::Opens) {
            EXPECT_EQ(result.out, "");
            if (c.heldBy != HeldBy::Pelmora) {
                const auto sent = record.Since();
                EXPECT_TRUE(sent.empty()) << "sent: " << sent.front();
            }
        }
    }
}

} // namespace
} // namespace pelmora
