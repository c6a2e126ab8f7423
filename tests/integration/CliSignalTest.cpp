// pelmora-cli ended by a signal in the middle of a reset gives the port back as it found it:
// its settings as they were, and open to an ordinary user, while another program still
// holds the terminal open.
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::SimProcess;

// Whether an ordinary user can open the terminal now; the test drops to one (nobody) when
// it runs as root, which an exclusive terminal would let in.
bool OrdinaryUserCanOpen(const std::string &path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) >= 0 ? 0 : 1);
    }
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

int ExclusiveFlag(int fd) {
    int flag = -1;
    return ::ioctl(fd, TIOCGEXCL, &flag) == 0 ? flag : -1;
}

class CliEndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(CliEndedBySignal, GivesThePortBackAsItFoundIt) {
    const int signal = GetParam();
    SimProcess sim({"--silent"}); // the reset goes on for more than a second
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const std::string &tty = sim.SlavePath();
    ASSERT_EQ(::chmod(tty.c_str(), 0666), 0);

    // Another holder of the terminal, with settings of its own that the reset must not keep.
    const int held = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(held, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    ::cfsetispeed(&before, B1200);
    ::cfsetospeed(&before, B1200);
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &before), 0);
    ASSERT_EQ(::tcgetattr(held, &before), 0);

    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const pid_t cli = ::fork();
    ASSERT_GE(cli, 0);
    if (cli == 0) {
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::execl(test::CliPath(), "pelmora-cli", "reset", "COM7", "--erase-saved=no",
                "--reset-calibration=no", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // The signal comes once the reset holds the port.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ExclusiveFlag(held) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ExclusiveFlag(held), 1);
    ::kill(cli, signal);
    int status = -1;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);

    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(std::ftell(out), 0) << "no success text";
    std::fclose(out);
    EXPECT_EQ(ExclusiveFlag(held), 0);
    EXPECT_TRUE(OrdinaryUserCanOpen(tty));
    termios after{};
    ASSERT_EQ(::tcgetattr(held, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), B1200);
    ::close(held);
}

std::string ReadAll(std::FILE *file) {
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// A line as the simulator's transcript records it.
std::string OnTheWire(const std::string &line) {
    std::string escaped = "38400\t";
    for (const char c : line) {
        escaped += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return escaped;
}

struct InterruptCase {
    int signal;
    bool json;
};

class CliInterruptedAfterTheGeneralReset : public ::testing::TestWithParam<InterruptCase> {};

// After the general reset, a signal stops the reset at its next line: the signal's exit status
// as before, but what was sent is said, and under --json printed as one object. What it says
// is what the instrument got.
TEST_P(CliInterruptedAfterTheGeneralReset, SaysWhatWasSent) {
    const auto [signal, json] = GetParam();
    SimProcess sim({"--reply-delay", "200"}); // every line takes a while
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const std::string trace = sim.DeviceDir() + "/trace";
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    const pid_t cli = ::fork();
    ASSERT_GE(cli, 0);
    if (cli == 0) {
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        const std::string traceOption = "--trace=" + trace;
        ::execl(test::CliPath(), "pelmora-cli", "reset", "COM7", "--erase-saved=yes",
                "--reset-calibration=yes", traceOption.c_str(), json ? "--json" : "--strict",
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(trace);
        const std::string sofar(std::istreambuf_iterator<char>(in), {});
        if (sofar.find("Send: *RST;*RST 1;ERR?;LOCAL") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    ::kill(cli, signal);
    int status = -1;
    ASSERT_EQ(::waitpid(cli, &status, 0), cli);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string said = ReadAll(err);
    const std::string printed = ReadAll(out);
    std::fclose(out);
    std::fclose(err);
    const std::string name = std::string("SIG") + sigabbrev_np(signal);
    EXPECT_NE(said.find("pelmora-cli: interrupted (" + name +
                        "): the reset stopped there.\n"
                        "Sent: the general reset (*RST;*RST 1;ERR?;LOCAL)"),
              std::string::npos)
        << said;

    // The lines after the identity on the wire are those the account names, and no more.
    std::vector<std::string> wire = sim.Transcript();
    const auto identity = std::find(wire.begin(), wire.end(), "38400\t*IDN?\\r\\n");
    ASSERT_NE(identity, wire.end());
    wire.erase(wire.begin(), identity + 1);
    ASSERT_GE(wire.size(), 2u);
    EXPECT_LT(wire.size(), 11u) << "the reset went on to its end";
    const bool erased = wire.size() > 2;
    EXPECT_EQ(said.find("the erasing of saved configurations") != std::string::npos, erased);
    if (!json) {
        EXPECT_EQ(
            printed,
            "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n");
        return;
    }
    const auto object = nlohmann::json::parse(printed);
    EXPECT_EQ(object["outcome"], "interrupted");
    EXPECT_EQ(object["signal"], name);
    std::vector<std::string> sent;
    for (const auto &line : object["lines_sent"]) {
        sent.push_back(OnTheWire(line.get<std::string>()));
    }
    EXPECT_EQ(sent, wire);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliInterruptedAfterTheGeneralReset,
    ::testing::Values(InterruptCase{SIGINT, true}, InterruptCase{SIGTERM, true},
                      InterruptCase{SIGHUP, true}, InterruptCase{SIGINT, false}),
    [](const auto &info) {
        return std::string(sigabbrev_np(info.param.signal)) + (info.param.json ? "Json" : "Text");
    });

INSTANTIATE_TEST_SUITE_P(Cli, CliEndedBySignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
} // namespace pelmora
