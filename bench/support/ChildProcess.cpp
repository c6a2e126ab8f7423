/*
 * Runs a program to completion as a child process and reports its wall time, its own CPU time and
 * its exit status. RunChild builds an argv from the path and the arguments, spawns the program
 * with its standard streams on /dev/null, then blocks in wait4 to collect the child's resource
 * usage along with its status.
 */
#include "bench/support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pelmora::bench {

namespace {

double Ms(const timeval &t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

} // namespace

ChildRun RunChild(const std::string &path, const std::vector<std::string> &args) {
    // The strings must outlive the spawn, because argv points into their buffers.
    std::vector<std::string> storage = {path};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : storage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
    // The clock starts before the spawn, so the cost of creating the process is included.
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(spawnError));
    }
    int status = 0;
    rusage usage{};
    // A signal interrupting the wait only restarts it; any other failure throws.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("wait4 failed: " + std::string(std::strerror(errno)));
        }
    }
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - started;
    ChildRun run;
    run.cost = {wall.count(), Ms(usage.ru_utime) + Ms(usage.ru_stime)};
    // A child killed by a signal reports -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace pelmora::bench
