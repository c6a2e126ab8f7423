/*
 * Runs a program in a forked child whose output and error output go to anonymous temporary files,
 * waits for it with a two-minute cap, then reads both files back into a ProgramResult. Because the
 * output goes to files, a child that writes a lot never blocks waiting for this process to read
 * while it only polls for the child's end. RunCli and RunSim fix the path to the built binaries.
 */
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::test {

namespace {

// The child wrote through descriptors sharing this file's offset, which is left at the end;
// rewinding makes the read start at the first byte. The file is closed here, so each one can be
// read only once.
std::string ReadAll(std::FILE *file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// No program in the tests runs for more than seconds. One that hangs (waiting for an answer that
// nobody types, say) is stopped and fails its test, instead of holding the whole suite.
constexpr std::chrono::seconds kLongestRun{120};

// Waits for the program to end, and stops it at kLongestRun; true when it had to be stopped.
bool WaitOrStop(pid_t pid, int &status) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    bool stopped = false;
    for (;;) {
        // WNOHANG keeps the loop free to check the deadline; a waitpid error other than EINTR (no
        // such child, say) also ends the wait.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) {
            return stopped;
        }
        // SIGKILL is sent once; the loop then goes on until the killed child is reaped, so status
        // describes its end.
        if (!stopped && std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            stopped = true;
        }
        ::usleep(1000);
    }
}

} // namespace

ProgramResult RunProgram(const std::string &path, const std::vector<std::string> &args,
                         const std::string &input) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        throw std::runtime_error("no temporary file for the program's output");
    }
    std::vector<std::string> argvText = {path};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers lead into argvText, which lives until the function returns, after execv has
    // run.
    for (std::string &arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDWR);
        ::dup2(in, STDIN_FILENO);
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    const bool stopped = WaitOrStop(pid, status);
    ProgramResult result;
    // A program ended by a signal, including one stopped at kLongestRun, gets -1 rather than an
    // exit status.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    if (stopped) {
        ADD_FAILURE() << path << " did not end within " << kLongestRun.count()
                      << " s and was stopped; its error output:\n"
                      << result.err;
    }
#ifdef PELMORA_SANITIZER_EXIT_STATUS
    // A program that exits with the status the sanitizers are set to use fails the test, with its
    // error output shown.
    if (result.exitStatus == PELMORA_SANITIZER_EXIT_STATUS) {
        ADD_FAILURE() << path << " stopped on a sanitizer's report:\n" << result.err;
    }
#endif
    return result;
}

const char *CliPath() {
    return PELMORA_CLI_PATH;
}

ProgramResult RunCli(const std::vector<std::string> &args, const std::string &input) {
    return RunProgram(CliPath(), args, input);
}

ProgramResult RunSim(const std::vector<std::string> &args) {
    return RunProgram(PELMORA_SIM_PATH, args);
}

} // namespace pelmora::test
