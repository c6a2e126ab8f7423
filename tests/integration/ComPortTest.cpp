// The serial port on a real pseudo-terminal whose other end the test drives byte by byte.
#include "serial/ComPort.h"
#include "serial/LineLimit.h"
#include "tests/support/TestTickClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal pair: the port under test opens the slave, the test plays the device on
// the master.
class PtyPair {
public:
    PtyPair() {
        // Non-blocking, so that a device that floods the port can stop when the test ends.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        m_slavePath = ::ptsname(m_master);
    }
    ~PtyPair() { HangUp(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const std::string &SlavePath() const { return m_slavePath; }
    void Write(const std::string &bytes) const {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Writes what the terminal takes within 10 ms; returns how many bytes that was.
    size_t Offer(std::string_view bytes) const {
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, 10) <= 0) {
            return 0;
        }
        const ssize_t put = ::write(m_master, bytes.data(), bytes.size());
        return put > 0 ? static_cast<size_t>(put) : 0;
    }
    // Everything the port has sent so far.
    std::string Received() const {
        std::string out;
        char buf[256];
        pollfd p{m_master, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    void HangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    std::string m_slavePath;
};

// The port under test on the pseudo-terminal, with its limits counted on a clock of the test's
// own (m_ticks).
class ComPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_port.Open(m_pty.SlavePath().c_str(), 38400));
        m_port.SetTraceSink([this](std::string_view text) { m_trace.emplace_back(text); });
    }

    // Waits, for at most 5 s, until the port has `count` bytes waiting.
    void AwaitWaiting(int count) {
        const auto end = Clock::now() + 5s;
        while (m_port.BytesAvailable() < count && Clock::now() < end) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(m_port.BytesAvailable(), count);
    }

    std::vector<std::string> m_trace; // outlives the port, which traces its last close
    PtyPair m_pty;
    test::TestTickClock m_ticks;
    CComPort m_port{MakePlatformSerialBackend(), m_ticks.Clock()};
};

struct LineCase {
    const char *name;
    std::string input;
    bool lfEndsLine;
    int limitMs;
    std::vector<std::string> lines; // successive ReadLine results
};

void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class LineAssembly : public ComPortOnPty, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineAssembly, GivesTheExpectedLines) {
    const LineCase &c = GetParam();
    m_port.m_bLfEndsLine = c.lfEndsLine;
    m_pty.Write(c.input);
    AwaitWaiting(static_cast<int>(c.input.size()));
    for (const std::string &expected : c.lines) {
        EXPECT_EQ(m_port.ReadLine(c.limitMs), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ComPort, LineAssembly,
    ::testing::Values(
        LineCase{"CrEndsLineAndLfIsDroppedByTheNextRead", "AB\r\nCD\r", false, 500, {"AB", "CD"}},
        LineCase{"LfInsideLineIsDropped", "A\nB\r", false, 500, {"AB"}},
        LineCase{"LfEndsLineWhenAsked", "A\nB\r", true, 500, {"A", "B"}},
        LineCase{"BareCrIsAnEmptyLine", "\rX\r", false, 500, {"", "X"}},
        LineCase{"ZeroByteIsKept", std::string("A\0B\r", 4), false, 500, {std::string("A\0B", 3)}},
        LineCase{"NoLimitReturnsWhatIsWaiting", "xyz", false, 0, {"xyz", ""}},
        LineCase{"NegativeLimitReturnsWhatIsWaiting", "xyz", false, -1, {"xyz"}}),
    [](const auto &info) { return info.param.name; });

TEST_F(ComPortOnPty, CarriageReturnEndsTheLineLongBeforeTheLimit) {
    m_pty.Write("\r");
    EXPECT_EQ(m_port.ReadLine(3000), "");
    EXPECT_LE(m_ticks.Elapsed(), 1u);
}

// The limit counts from the start of the line: the tick after it ends the wait.
TEST_F(ComPortOnPty, SilenceWaitsOutTheWholeLimit) {
    EXPECT_EQ(m_port.ReadLine(150), "");
    EXPECT_EQ(m_ticks.Elapsed(), 151u);
}

// On the system's clock, as a user's port: bytes that never end a line.
TEST_F(ComPortOnPty, EndlessBytesEndTheLineAfterTheLimitAndTheRestStays) {
    m_port.Close();
    CComPort port;
    ASSERT_TRUE(port.Open(m_pty.SlavePath().c_str(), 38400));
    std::thread device([this] {
        for (int i = 0; i < 60; ++i) {
            m_pty.Write("x");
            std::this_thread::sleep_for(5ms);
        }
        m_pty.Write("\r");
    });
    const auto start = Clock::now();
    const std::string first = port.ReadLine(100);
    EXPECT_GE(Clock::now() - start, 100ms);
    device.join();
    EXPECT_FALSE(first.empty());
    EXPECT_LT(first.size(), 60u);
    EXPECT_EQ(first.find_first_not_of('x'), std::string::npos);
    const std::string rest = port.ReadLine(500);
    EXPECT_EQ(first.size() + rest.size(), 60u);
}

// A device that streams without line ends, or sends an unterminated 1 MB reply with the
// maker's name at its end: the line holds the first bytes, however fast the reader is. On the
// system's clock, as a user's port.
TEST_F(ComPortOnPty, AnOverlongLineKeepsItsFirstBytesOnly) {
    m_port.Close();
    CComPort port;
    ASSERT_TRUE(port.Open(m_pty.SlavePath().c_str(), 38400));
    std::atomic<bool> done = false;
    std::thread device([this, &done] {
        const std::string reply = std::string(1 << 20, 'x') + "Tamrik";
        for (size_t sent = 0; sent < reply.size() && !done;) {
            sent += m_pty.Offer(std::string_view(reply).substr(sent));
        }
    });
    const std::string line = port.ReadLine(300);
    done = true;
    device.join();
    EXPECT_EQ(line, std::string(kMaxLineBytes, 'x'));
}

// The wait of a closed port passes through the clock it was given, so a clock of a test's
// own decides how long it takes.
TEST(ComPortClock, AClosedPortWaitsOnItsClock) {
    std::uint32_t tick = 0xFFFFFF00u;
    std::uint32_t waited = 0;
    CComPort port(MakePlatformSerialBackend(), TickClock{[&tick] { return tick; },
                                                         [&](std::uint32_t ticks) {
                                                             tick += ticks;
                                                             waited += ticks;
                                                         }});
    EXPECT_EQ(port.ReadLine(3000), "");
    EXPECT_EQ(waited, 3001u);
}

TEST(ComPortClock, WrapOfTheTickCounterChangesNothing) {
    PtyPair pty;
    // A counter that wraps 50 ticks into the read.
    test::TestTickClock ticks(0xFFFFFFFFu - 50u);
    CComPort port(MakePlatformSerialBackend(), ticks.Clock());
    ASSERT_TRUE(port.Open(pty.SlavePath().c_str(), 9600));
    EXPECT_EQ(port.ReadLine(200), "");
    EXPECT_EQ(ticks.Elapsed(), 201u);
}

// A port given a resolver opens what it says a number stands for, whatever this machine's
// port map would say.
TEST(ComPortResolver, OpensTheAddressItIsGiven) {
    PtyPair pty;
    std::vector<int> asked;
    CComPort port(MakePlatformSerialBackend(), SystemTickClock(), [&](int n) {
        asked.push_back(n);
        return pty.SlavePath();
    });
    ASSERT_TRUE(port.OpenPort(200, 9600));
    EXPECT_EQ(asked, std::vector<int>{200});
    EXPECT_EQ(port.LastDevicePath(), pty.SlavePath());
    EXPECT_EQ(port.Send("*IDN?\r"), 6);
    EXPECT_EQ(pty.Received(), "*IDN?\r");
}

TEST_F(ComPortOnPty, SendsEveryByteAndTracesTheLineEscaped) {
    m_port.m_bTrace = true;
    EXPECT_EQ(m_port.Send("*IDN?\r\n"), 7);
    EXPECT_EQ(m_pty.Received(), "*IDN?\r\n");
    m_pty.Write("Tamrik\x1b[2J\r");
    EXPECT_EQ(m_port.ReadLine(500), "Tamrik\x1b[2J");
    EXPECT_EQ(m_trace, (std::vector<std::string>{"Send: ", "*IDN?\\r\\n", "\r\n",
                                                 "Receive: Tamrik\\x1b[2J\r\n"}));
}

TEST_F(ComPortOnPty, EmptySendsNothingButStillTraces) {
    m_port.m_bTrace = true;
    EXPECT_EQ(m_port.Send(""), 0);
    EXPECT_EQ(m_port.SendString("abc", -1), 0);
    EXPECT_EQ(m_pty.Received(), "");
    // The text traced is the text up to its end, whatever length was given.
    EXPECT_EQ(m_trace, (std::vector<std::string>{"Send: ", "", "\r\n", "Send: ", "abc", "\r\n"}));
}

TEST_F(ComPortOnPty, OpenCloseStateAndTrace) {
    m_port.m_bTrace = true;
    EXPECT_TRUE(m_port.Open("/nonexistent", 9600)); // already open: unchanged, no trace
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_TRUE(m_trace.empty());
    EXPECT_TRUE(m_port.Close());
    EXPECT_TRUE(m_port.Close());
    EXPECT_EQ(m_trace, std::vector<std::string>{"COM port closed.\r\n"});
    EXPECT_EQ(m_port.Send("x"), 0);
    EXPECT_FALSE(m_port.SendByte('x'));
    EXPECT_EQ(m_port.BytesAvailable(), 0);
    EXPECT_EQ(m_trace.size(), 1u);

    ASSERT_TRUE(m_port.Open(m_pty.SlavePath().c_str(), 9600));
    EXPECT_EQ(m_trace.back(), m_pty.SlavePath() + " opened at 9600 baud.\r\n");
}

TEST_F(ComPortOnPty, OpeningPurgesOldInput) {
    m_pty.Write("stale\r");
    AwaitWaiting(6);
    m_port.Close();
    ASSERT_TRUE(m_port.Open(m_pty.SlavePath().c_str(), 38400));
    EXPECT_EQ(m_port.ReadLine(0), "");
}

// On the system's clock: a closed port really lets the time pass.
TEST(ComPortClosed, WaitsOutTheLimit) {
    CComPort port;
    const auto start = Clock::now();
    EXPECT_EQ(port.ReadLine(200), "");
    EXPECT_GE(Clock::now() - start, 200ms);
}

TEST_F(ComPortOnPty, DeviceGoingAwayClosesThePortButKeepsWhatCameBefore) {
    m_port.m_bTrace = true;
    m_pty.Write("AB");
    std::thread device([this] {
        std::this_thread::sleep_for(50ms);
        m_pty.HangUp();
    });
    const std::string line = m_port.ReadLine(300);
    device.join();
    EXPECT_EQ(line, "AB");
    EXPECT_LT(m_ticks.Elapsed(), 10u); // the line ends with the link, not with its limit
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_port.BytesAvailable(), 0);
    EXPECT_EQ(m_port.Send("more"), 0);
    EXPECT_EQ(m_trace.front(), "COM port closed.\r\n");
}

TEST_F(ComPortOnPty, APortHeldByAnotherProgramCannotBeOpened) {
    CComPort other;
    EXPECT_FALSE(other.Open(m_pty.SlavePath().c_str(), 38400));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.LastOpenError().kind, OpenErrorKind::Busy);
    EXPECT_EQ(other.Send("x"), 0);
    m_port.Close();
    EXPECT_TRUE(other.Open(m_pty.SlavePath().c_str(), 38400));
}

TEST(ComPortOpen, ClosingPutsBackTheSettingsFoundAtOpen) {
    PtyPair pty;
    const int held = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(held, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    CComPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath().c_str(), 9600));
    termios during{};
    ASSERT_EQ(::tcgetattr(held, &during), 0);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    port.Close();
    termios after{};
    ASSERT_EQ(::tcgetattr(held, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    ::close(held);
}

// A program whose controlling terminal is the pseudo-terminal tries to open it as a port: it
// is refused, and nothing reaches the terminal nor changes its settings.
TEST(ComPortOpen, TheProgramsOwnTerminalIsNoPort) {
    PtyPair pty;
    termios before{};
    {
        const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::tcgetattr(fd, &before), 0);
        ::close(fd);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own, whose controlling terminal the slave becomes.
        const int fd = ::setsid() < 0 ? -1 : ::open(pty.SlavePath().c_str(), O_RDWR);
        CComPort port;
        const bool refused =
            fd >= 0 && !port.Open(pty.SlavePath().c_str(), 9600) &&
            port.LastOpenError().kind == OpenErrorKind::NotASerialPort &&
            port.LastOpenError().whatItIs == "it is the terminal this program runs in";
        ::_exit(refused ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(pty.Received(), "");
    termios after{};
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    ::close(fd);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
}

TEST(ComPortOpen, MissingDeviceFailsAndStaysClosed) {
    CComPort port;
    EXPECT_FALSE(port.Open("/dev/pelmora-no-such-device", 38400));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::NotFound);
    EXPECT_FALSE(port.Open("/dev/null", 38400)); // not a terminal
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::NotASerialPort);
}

} // namespace
} // namespace pelmora
