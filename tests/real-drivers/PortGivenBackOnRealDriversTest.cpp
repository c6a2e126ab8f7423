// What Pelmora asks of a real serial driver while it holds a port, given back at the end on
// every path: low latency on an FTDI adapter, and a close that does not wait out the driver's
// closing wait for output that no longer moves.
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::AskHost;
using test::PluggedAdapter;
using test::RunCli;
using test::WaitUntil;

std::string LatencyTimer(const std::string &tty) {
    std::ifstream in("/sys/class/tty/" + tty + "/device/latency_timer");
    std::string value;
    in >> value;
    return value;
}

pid_t StartCli(const std::vector<std::string> &args) {
    std::vector<std::string> argvText = {test::CliPath()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(argvText.size() + 1);
    for (std::string &arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

TEST(RealDriversGivenBack, LowLatencyWhileHeldAndTheOldTimerAfterEveryEnd) {
    const struct {
        const char *name;
        int signal; // 0: the command runs to its end
        int exitStatus;
    } cases[] = {
        {"runs to its end", 0, 0},
        {"ended by SIGTERM", SIGTERM, 128 + SIGTERM},
        {"ended by SIGINT", SIGINT, 128 + SIGINT},
    };
    PluggedAdapter adapter("slow", "PELMORA-L", {"--reply-delay", "100"});
    const std::string before = LatencyTimer(adapter.Tty());
    // The driver's own value: QEMU's model answers 0 where a chip says 16.
    ASSERT_NE(before, "1");
    ASSERT_NE(before, "");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t pid = StartCli({"mem", "read", adapter.Com(), "0", "--block=1024"});
        EXPECT_TRUE(WaitUntil([&] { return LatencyTimer(adapter.Tty()) == "1"; },
                              std::chrono::seconds(30)));
        if (c.signal != 0) {
            ::kill(pid, c.signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        EXPECT_EQ(LatencyTimer(adapter.Tty()), before);
    }
}

int SerialFlags(const std::string &device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    serial_struct info{};
    EXPECT_GE(fd, 0) << device;
    EXPECT_EQ(::ioctl(fd, TIOCGSERIAL, &info), 0) << device;
    ::close(fd);
    return info.flags;
}

TEST(RealDriversGivenBack, EachDriverHasItsFlagsBackAfterACommand) {
    for (const char *port : {"COM2", "COM33"}) {
        const std::string device = port == std::string("COM2") ? "/dev/ttyS1" : "/dev/ttyUSB0";
        const int before = SerialFlags(device);
        const auto result = RunCli({"identify", port});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(SerialFlags(device), before) << port;
    }
}

// Sends a line ending through the 16550 so that whatever its stall left half sent reaches the
// simulator as a line of its own, before the next test marks the simulator's record.
void FlushTheUartsLeftovers() {
    const int fd = ::open("/dev/ttyS1", O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B9600);
    ::tcsetattr(fd, TCSANOW, &tio);
    EXPECT_EQ(::write(fd, "\r\n", 2), 2);
    ::tcdrain(fd);
    ::tcflush(fd, TCIFLUSH);
    ::close(fd);
    test::SimRecord("uart1").Since();
}

// The host side swaps the 16550's host end for a terminal that is full and never read: the
// emulated UART keeps its transmitter busy, and the driver's queue stops moving. (A stalled
// FTDI adapter cannot be shown this way: QEMU's USB serial model writes to its host end
// blocking, which would freeze the whole guest.)
TEST(RealDriversGivenBack, AStalledPortIsClosedWithoutWaitingForItsOutput) {
    ASSERT_TRUE(AskHost("stall uart1"));
    const auto started = steady_clock::now();
    const auto result = RunCli({"identify", "COM2"});
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
    ASSERT_TRUE(AskHost("unstall uart1"));
    FlushTheUartsLeftovers();
    std::cerr << "identify on a stalled port took " << took.count() << " ms\n";
    RecordProperty("stalled_identify_ms", static_cast<int>(took.count()));
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    // Two tries (38400, 9600), each with its replies' limits, and two closes; the driver's
    // closing wait alone would be 30 s for each close.
    EXPECT_LT(took, milliseconds(10000));
}

} // namespace
} // namespace pelmora
