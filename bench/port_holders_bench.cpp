// The cost of looking for other programs that hold a port open (their descriptors in /proc),
// which every open of a local port does: one look alone, one whole open and close of a
// pseudo-terminal, and 64 of each at once on 64 threads, as `pelmora-cli scan --jobs=64` opens
// its ports. With --others N, N more processes of 64 descriptors each stand in for a busy
// desktop's processes.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "serial/ComPort.h"
#include "serial/local/PortHoldersLinux.h"
#include "tests/support/PseudoTerminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelmora::bench {

namespace {

constexpr int kParallel = 64;
constexpr int kDescriptorsPerOther = 64;

// Processes that sleep holding descriptors: half of them /dev/null (looked at closely, as any
// node under /dev is), half the ends of pipes.
class OtherProcesses {
public:
    explicit OtherProcesses(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid < 0) {
                throw std::runtime_error("fork failed");
            }
            if (pid == 0) {
                for (int i = 0; i < kDescriptorsPerOther / 4; ++i) {
                    int ends[2];
                    if (::open("/dev/null", O_RDONLY) < 0 || ::open("/dev/null", O_RDONLY) < 0 ||
                        ::pipe(ends) != 0) {
                        ::_exit(1);
                    }
                }
                for (;;) {
                    ::pause();
                }
            }
            m_pids.push_back(pid);
        }
    }
    ~OtherProcesses() {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    OtherProcesses(const OtherProcesses &) = delete;
    OtherProcesses &operator=(const OtherProcesses &) = delete;

private:
    std::vector<pid_t> m_pids;
};

// The processes and descriptors in /proc that this process may read.
std::string DescribeProc() {
    int processes = 0;
    int descriptors = 0;
    DIR *proc = ::opendir("/proc");
    while (const dirent *entry = proc != nullptr ? ::readdir(proc) : nullptr) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        ++processes;
        DIR *fds = ::opendir((std::string("/proc/") + entry->d_name + "/fd").c_str());
        while (const dirent *fd = fds != nullptr ? ::readdir(fds) : nullptr) {
            descriptors += fd->d_name[0] != '.' ? 1 : 0;
        }
        if (fds != nullptr) {
            ::closedir(fds);
        }
    }
    if (proc != nullptr) {
        ::closedir(proc);
    }
    return std::to_string(processes) + " processes, " + std::to_string(descriptors) +
           " descriptors readable";
}

struct stat NodeOf(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error("cannot stat " + path);
    }
    return info;
}

void LookOnce(const std::string &tty) {
    if (FindOtherProcessHolding(NodeOf(tty))) {
        throw std::runtime_error(tty + " is held by another process");
    }
}

void OpenOnce(const std::string &tty) {
    CComPort port;
    if (!port.Open(tty.c_str(), 38400)) {
        throw std::runtime_error("cannot open " + tty);
    }
}

// Runs `work` on each terminal on a thread of its own, all at once; the wall time of the
// whole batch.
double AtOnce(const std::vector<std::unique_ptr<test::PseudoTerminal>> &terminals,
              void (*work)(const std::string &)) {
    const Stopwatch stopwatch;
    std::vector<std::thread> threads;
    for (const auto &terminal : terminals) {
        threads.emplace_back([&terminal, work] { work(terminal->SlavePath()); });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    return stopwatch.Elapsed().wallMs;
}

void Row(const char *what, const std::vector<double> &wall, const std::vector<double> &cpu) {
    std::printf("| %s | %s | %s |\n", what, FormatSummary(Summarize(wall)).c_str(),
                cpu.empty() ? "" : FormatSummary(Summarize(cpu)).c_str());
}

int Main(int argc, char **argv) {
    int others = 0;
    int runs = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--others") == 0) {
            others = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::atoi(argv[i + 1]);
        }
    }
    const OtherProcesses stand_ins(others);
    std::vector<std::unique_ptr<test::PseudoTerminal>> terminals;
    for (int i = 0; i < kParallel; ++i) {
        terminals.push_back(std::make_unique<test::PseudoTerminal>());
    }
    const std::string tty = terminals.front()->SlavePath();
    std::printf("%s\nload at start: %s\n%s (%d stand-ins), as uid %d\n\n",
                DescribeMachine().c_str(), LoadAverage().c_str(), DescribeProc().c_str(), others,
                static_cast<int>(::getuid()));

    std::vector<double> lookWall, lookCpu, openWall, openCpu, looksAtOnce, opensAtOnce;
    for (int run = 0; run < runs; ++run) {
        Stopwatch look;
        LookOnce(tty);
        lookWall.push_back(look.Elapsed().wallMs);
        lookCpu.push_back(look.Elapsed().cpuMs);
        Stopwatch open;
        OpenOnce(tty);
        openWall.push_back(open.Elapsed().wallMs);
        openCpu.push_back(open.Elapsed().cpuMs);
        looksAtOnce.push_back(AtOnce(terminals, LookOnce));
        opensAtOnce.push_back(AtOnce(terminals, OpenOnce));
    }
    std::printf("| %d runs | wall ms | CPU ms |\n|---|---|---|\n", runs);
    Row("one look through /proc", lookWall, lookCpu);
    Row("one open and close of a pseudo-terminal (the look included)", openWall, openCpu);
    Row("64 looks at once, 64 threads", looksAtOnce, {});
    Row("64 opens and closes at once, 64 threads", opensAtOnce, {});
    std::printf("\nload at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-port-holders-bench", pelmora::bench::Main, argc,
                                        argv);
}
