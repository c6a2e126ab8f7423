/*
 * Starts the simulator binary as a child process in a fresh temporary directory, with its standard
 * output on a pipe and its error output in a file there, then reads one ready line from the pipe
 * to learn the slave path and to check the link name. Stop and Running reap the child and pass its
 * wait status to CheckEnding, which fails the running test, or aborts outside a test, on a nonzero
 * exit, a signal, or any error output. Transcript and TranscriptSoFar read the transcript log in
 * the same directory, which the destructor removes after stopping. ScopedEnv sets one environment
 * variable and puts back what it found.
 */
#include "tests/support/SimProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::test {

namespace {

// One budget in milliseconds for the whole ready line, shared by every poll and every byte read.
constexpr int kReadyTimeoutMs = 5000;

std::string MakeTempDir() {
    const char *base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the XXXXXX in place, so the returned
    // string is the directory it created.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelmora-sim-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    return pattern;
}

// Reads the ready line from the simulator's standard output; empty if it did not come in time
// or the simulator ended first.
std::string ReadReadyLine(int fd) {
    std::string line;
    int leftMs = kReadyTimeoutMs;
    while (leftMs > 0) {
        pollfd pfd{fd, POLLIN, 0};
        const auto started = std::chrono::steady_clock::now();
        const int ready = poll(&pfd, 1, leftMs);
        if (ready < 0 && errno != EINTR)
            break;
        // Subtracts the real time the poll took, so interrupted and repeated polls share the one
        // budget: a poll that returns after 1200 ms leaves 3800.
        leftMs -= static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
        // A timeout or an interrupted poll reads nothing; the loop ends once the budget is spent.
        if (ready <= 0)
            continue;
        char c;
        // One byte at a time, so reading stops exactly at the newline.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file means the child closed its output or ended before a whole line; any partial
        // line is dropped.
        if (n <= 0)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

} // namespace

SimProcess::SimProcess(std::vector<std::string> extraArgs, int port)
    : m_port(port), m_dir(MakeTempDir()) {
    const std::string errPath = m_dir + "/stderr.txt";
    // The fixed options come first and the caller's extra arguments after them, so a later option
    // can be appended to these.
    std::vector<std::string> args = {
        PELMORA_SIM_PATH,         "--dir", m_dir, "--port", std::to_string(port), "--log",
        m_dir + "/transcript.log"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char *> argv;
    // argv points into the strings of args, which must outlive the execv call.
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps both ends out of any program executed later; dup2 clears that flag on the
    // child's new standard output.
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(m_dir);
        throw std::runtime_error("pipe failed");
    }
    m_pid = fork();
    if (m_pid == 0) {
        // The child must not hold any descriptor of the test, such as a locked serial port.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit status 127 marks a child that could not set up or run the simulator; Stop reports
        // it through CheckEnding.
        if (err < 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
            _exit(127);
        // Closes every descriptor above standard error, including the original pipe ends and the
        // file descriptor just duplicated.
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end, whether or not the fork worked, so a read sees end of file
    // once the child is gone.
    close(out[1]);
    if (m_pid < 0) {
        close(out[0]);
        std::filesystem::remove_all(m_dir);
        throw std::runtime_error("fork failed");
    }
    // Expects three fields separated by white space: "COM" with the port number, the link path,
    // and the slave path.
    const std::string ready = ReadReadyLine(out[0]);
    close(out[0]);
    std::istringstream fields(ready);
    std::string name, link;
    fields >> name >> link >> m_slavePath;
    if (name != "COM" + std::to_string(port) || link != LinkPath() || m_slavePath.empty()) {
        // Reaps the child first, which may already add a failure; the error output is read before
        // the directory that holds it is removed.
        Stop();
        const std::string message =
            "pelmora-sim did not get ready (\"" + ready + "\"): " + ErrorOutput();
        std::filesystem::remove_all(m_dir);
        throw std::runtime_error(message);
    }
}

SimProcess::~SimProcess() {
    Stop();
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_dir, ignored);
}

std::string SimProcess::LinkPath() const {
    return m_dir + "/COM" + std::to_string(m_port);
}

void SimProcess::Stop() {
    // A pid of zero or less means never started or already reaped, so a second Stop does nothing.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    CheckEnding(status);
}

bool SimProcess::Running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    // WNOHANG returns zero while the child still runs; otherwise the child is reaped here and its
    // ending checked once.
    if (waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    m_pid = -1;
    CheckEnding(status);
    return false;
}

void SimProcess::CheckEnding(int waitStatus) {
    m_endingSignal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    const std::string errors = ErrorOutput();
    // Clean only when the exit status is 0 and the error output is empty: a sanitizer report with
    // status 0 still fails.
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0 && errors.empty())
        return;
    const std::string ending = WIFEXITED(waitStatus)
                                   ? "exited with status " + std::to_string(WEXITSTATUS(waitStatus))
                                   : "ended by signal " + std::to_string(m_endingSignal);
    const std::string message = "pelmora-sim " + ending + "; its error output:\n" + errors;
    // Inside a GoogleTest test the failure is nonfatal; outside one the program prints the message
    // and aborts.
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE() << message;
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

std::vector<std::string> SimProcess::Transcript() {
    // Stopping first means the simulator has ended and writes no more records.
    Stop();
    return TranscriptSoFar();
}

std::vector<std::string> SimProcess::TranscriptSoFar() const {
    std::vector<std::string> records;
    std::ifstream file(m_dir + "/transcript.log");
    // One record a line, newline removed; a missing file gives no records.
    for (std::string line; std::getline(file, line);)
        records.push_back(line);
    return records;
}

std::string SimProcess::ErrorOutput() const {
    std::ifstream file(m_dir + "/stderr.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ScopedEnv::ScopedEnv(const char *name, const std::string &value) : m_name(name) {
    // Remembers whether the variable existed, so the destructor can tell restoring a value from
    // removing it.
    if (const char *old = std::getenv(name)) {
        m_hadValue = true;
        m_oldValue = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    // Puts back the old value, or removes the variable when none existed before.
    if (m_hadValue)
        setenv(m_name.c_str(), m_oldValue.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace pelmora::test
