// Output that pelmora-cli could not write is an error: standard output, standard error and
// the trace file, the last flush and close included. A trace file that could never take the
// trace is refused before anything is opened on the serial side, and opening it never waits.
#include "tests/support/PseudoTerminal.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

std::string ReadFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Where a standard stream of the program goes: a file (or device) by path, or nowhere at all
// (the descriptor closed, as "list >&-" leaves it).
struct Stream {
    std::string path;
    bool closed = false;
};

struct Ending {
    int exitStatus = -1;
    std::string err; // when standard error went to a file
};

// Starts pelmora-cli with standard output and error where the case says.
pid_t StartCli(const Args &args, const Stream &out, const Stream &err) {
    std::vector<std::string> argvText = {test::CliPath()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (std::string &arg : argvText) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
        // Files first, closings last: an open would take a closed descriptor's place.
        const std::pair<const Stream *, int> streams[] = {{&out, STDOUT_FILENO},
                                                          {&err, STDERR_FILENO}};
        for (const auto &[stream, target] : streams) {
            if (!stream->closed) {
                ::dup2(::open(stream->path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), target);
            }
        }
        for (const auto &[stream, target] : streams) {
            if (stream->closed) {
                ::close(target);
            }
        }
        ::execv(argvText[0].c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CliOutputFailure : public ::testing::Test {
protected:
    CliOutputFailure() : m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()) {}

    std::string File(const std::string &name) const { return m_sim.DeviceDir() + "/" + name; }

    SimProcess m_sim;
    ScopedEnv m_deviceDir;
};

TEST_F(CliOutputFailure, OutputThatCouldNotBeWrittenEndsWith4) {
    const Stream full{"/dev/full"};
    const Stream closed{"", true};
    const Stream errFile{File("err")};
    const Stream outFile{File("out")};
    const Args reset = {"reset", "COM7", "--erase-saved=no", "--reset-calibration=no"};
    Args resetTraced = reset;
    resetTraced.push_back("--trace");
    const struct {
        const char *name;
        Args args;
        Stream out;
        Stream err;
        std::string said; // on standard error, when it is a file
    } cases[] = {
        {"identify --json to a full device",
         {"identify", "COM7", "--json"},
         full,
         errFile,
         "pelmora-cli: could not write to standard output: No space left on device\n"},
        {"list to a closed standard output",
         {"list"},
         closed,
         errFile,
         "pelmora-cli: could not write to standard output: Bad file descriptor\n"},
        {"list --json to a closed standard output",
         {"list", "--json"},
         closed,
         errFile,
         "pelmora-cli: could not write to standard output: Bad file descriptor\n"},
        {"the help to a full device",
         {"--help"},
         full,
         errFile,
         "pelmora-cli: could not write to standard output: No space left on device\n"},
        {"the reset's message to a full device", reset, full, errFile,
         "pelmora-cli: could not write to standard output: No space left on device\n"},
        {"the trace to a full standard error", resetTraced, outFile, full, ""},
        {"the trace to a closed standard error", resetTraced, outFile, closed, ""},
        {"an error message to a full standard error", {"identify", "COM9"}, outFile, full, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File("err"));
        EXPECT_EQ(Wait(StartCli(c.args, c.out, c.err)), 4);
        if (!c.said.empty()) {
            EXPECT_EQ(ReadFile(File("err")), c.said);
        }
    }
}

// A port opened in a closed standard error's place would carry the trace to the instrument:
// the reset traced to nowhere is done, with only its own lines on the wire.
TEST_F(CliOutputFailure, AClosedStandardStreamIsNoPlaceForThePort) {
    EXPECT_EQ(
        Wait(StartCli({"reset", "COM7", "--erase-saved=no", "--reset-calibration=no", "--trace"},
                      {File("out")}, {"", true})),
        4);
    const std::vector<std::string> wire = m_sim.Transcript();
    EXPECT_NE(std::find(wire.begin(), wire.end(), "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n"),
              wire.end());
    for (const std::string &record : wire) {
        EXPECT_EQ(record.find(" ms "), std::string::npos) << record;
    }
}

TEST_F(CliOutputFailure, ATraceFileWhoseReaderLeftEndsWith4AndTheResetGoesOn) {
    const std::string fifo = File("trace.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t cli = StartCli(
        {"reset", "COM7", "--erase-saved=no", "--reset-calibration=yes", "--trace=" + fifo},
        {File("out")}, {File("err")});
    // The reader takes the first line, then goes away.
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    char first[64];
    EXPECT_GT(::read(reader, first, sizeof first), 0);
    ::close(reader);
    EXPECT_EQ(Wait(cli), 4);
    const std::string err = ReadFile(File("err"));
    EXPECT_EQ(err, "pelmora-cli: could not write the trace to '" + fifo + "': Broken pipe\n");
    const std::vector<std::string> wire = m_sim.Transcript();
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.back(), "38400\tTEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n");
}

TEST_F(CliOutputFailure, WhatCannotTakeATraceIsRefusedBeforeThePortOpens) {
    const std::string fifo = File("nobody-reads.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const test::PseudoTerminal terminal;
    const struct {
        std::string target;
        std::string why;
    } cases[] = {
        {fifo, "it is a FIFO that no program reads"},
        {m_sim.DeviceDir(), "it is a directory"},
        {"/dev/full", "it is a device (a terminal or another device), not a file"},
        {terminal.SlavePath(), "it is a device (a terminal or another device), not a file"},
        {File("no/such/folder"), "No such file or directory"},
    };
    for (const auto &c : cases) {
        const auto result = test::RunCli({"identify", "COM7", "--trace=" + c.target});
        EXPECT_EQ(result.exitStatus, 2) << c.target;
        EXPECT_EQ(result.err, "pelmora-cli: cannot write the trace to '" + c.target +
                                  "': " + c.why + "\nTry 'pelmora-cli --help'.\n");
    }
    EXPECT_TRUE(m_sim.Transcript().empty());
}

} // namespace
} // namespace pelmora
