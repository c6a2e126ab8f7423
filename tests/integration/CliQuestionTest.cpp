// The reset's questions asked on a terminal: an answer is taken only when a whole line says
// yes or no. End of input or a terminal that can no longer be read stops the reset there, with
// nothing more sent, exit status 3, and a plain account of what the instrument got.
#include "instrument/ResetMessages.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

namespace msg = reset_messages;
using namespace std::chrono_literals;
using test::ScopedEnv;
using test::SimProcess;

std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string kFound =
    "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n";

size_t Count(const std::string &text, const std::string &piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// How the person at the terminal answers: text typed ahead of the questions, then, once the
// prompt numbered `hangUpAtPrompt` is on the screen, the terminal going away.
struct Typing {
    std::string typed;
    int hangUpAtPrompt = 0;
    int signal = 0; // sent instead of hanging up, when not 0
};

struct CliRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs "pelmora-cli reset COM7" with a pseudo-terminal of its own as standard input.
CliRun ResetOnTerminal(const Typing &typing) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    // Files of their own, written in append mode, so that reading them while the program
    // runs moves no offset of its.
    std::string dir = ::testing::TempDir() + "pelmora-questions-XXXXXX";
    EXPECT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string out = dir + "/out";
    const std::string err = dir + "/err";
    const pid_t cli = ::fork();
    if (cli == 0) {
        const int in = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), STDERR_FILENO);
        ::execl(test::CliPath(), "pelmora-cli", "reset", "COM7", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    EXPECT_EQ(::write(master, typing.typed.data(), typing.typed.size()),
              static_cast<ssize_t>(typing.typed.size()));
    if (typing.hangUpAtPrompt > 0) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Count(ReadFile(err), "(y/n) ") < static_cast<size_t>(typing.hangUpAtPrompt) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        if (typing.signal != 0) {
            ::kill(cli, typing.signal);
        } else {
            ::close(master);
        }
    }
    int status = -1;
    ::waitpid(cli, &status, 0);
    if (typing.hangUpAtPrompt == 0 || typing.signal != 0) {
        ::close(master);
    }
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    std::filesystem::remove_all(dir);
    return run;
}

TEST(CliQuestions, AnInterruptedAnswerStopsTheResetWithNothingMoreSent) {
    const std::string rst = "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n";
    const std::string erase = "38400\t*RST 1;ERR?;LOCAL\\r\\n";
    const std::string keptBoth = "Nothing more was sent: saved configurations kept, "
                                 "calibration kept.\n";
    const std::string keptCalibration = "Nothing more was sent: calibration kept.\n";
    const struct {
        const char *name;
        Typing typing;
        std::string lastOnTheWire;
        std::string account; // the end of standard error
        std::string how;
    } cases[] = {
        {"end of input at the first question", {"\x04"}, rst, keptBoth, "(end of input)"},
        {"an answer typed without Enter is no answer",
         {"y\x04\x04"},
         rst,
         keptBoth,
         "(end of input)"},
        {"end of input at the second question after No",
         {"n\n\x04"},
         rst,
         keptBoth,
         "(end of input)"},
        {"end of input at the second question after Yes",
         {"y\n\x04"},
         erase,
         keptCalibration,
         "(end of input)"},
        {"the terminal gone at the first question",
         {"", 1},
         rst,
         keptBoth,
         "(the terminal could not be read)"},
        {"the terminal gone at the second question after Yes",
         {"maybe\nyes\n", 3},
         erase,
         keptCalibration,
         "(the terminal could not be read)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim;
        const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        const CliRun run = ResetOnTerminal(c.typing);
        EXPECT_EQ(run.exitStatus, 3);
        EXPECT_EQ(run.out, kFound) << "no success text";
        EXPECT_EQ(run.err.find(msg::kSuccess), std::string::npos);
        EXPECT_NE(run.err.find("pelmora-cli: the question was not answered " + c.how),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(run.err.ends_with(c.account)) << run.err;
        const std::vector<std::string> wire = sim.Transcript();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back(), c.lastOnTheWire);
    }
}

// A signal while a question waits stops the reset there, as the end of the input does, but
// ends with the signal's status.
TEST(CliQuestions, ASignalAtAQuestionSaysWhatWasSent) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const CliRun run = ResetOnTerminal({"y\n", 2, SIGTERM});
    EXPECT_EQ(run.exitStatus, 128 + SIGTERM);
    EXPECT_EQ(run.out, kFound);
    EXPECT_NE(run.err.find("pelmora-cli: interrupted (SIGTERM): the reset stopped there.\n"
                           "Sent: the general reset (*RST;*RST 1;ERR?;LOCAL) and the erasing of "
                           "saved configurations (*RST 1;ERR?;LOCAL).\n"
                           "Nothing more was sent: calibration kept.\n"),
              std::string::npos)
        << run.err;
    const std::vector<std::string> wire = sim.Transcript();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.back(), "38400\t*RST 1;ERR?;LOCAL\\r\\n");
}

TEST(CliQuestions, WholeAnswersGoOnToTheEnd) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const CliRun run = ResetOnTerminal({"sure\nno\nYes\n"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, kFound + msg::kSuccess + "\n");
    EXPECT_EQ(Count(run.err, "(y/n) "), 3u) << "the unclear answer is asked again";
    const std::vector<std::string> wire = sim.Transcript();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.back(), "38400\tTEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n");
}

} // namespace
} // namespace pelmora
