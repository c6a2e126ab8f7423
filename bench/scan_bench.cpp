// Times the answer to "which port is the instrument on?" over 16 simulated ports, half of them
// silent: one `pelmora-cli scan`, against the loop of `pelmora-cli identify` over what
// `pelmora-cli list` shows, one port after another. Also a scan of a single silent port, the
// time a scan of many ports should stay close to.
#include "bench/support/BenchMain.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Machine.h"
#include "bench/support/Summary.h"
#include "tests/support/SimProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora::bench {

namespace {

using test::ScopedEnv;
using test::SimProcess;

constexpr int kPorts = 16;

// Simulators linked as COM1..COM<count> into one folder: odd ports answer, even ones are
// silent (all silent when `allSilent`).
class SimFolder {
public:
    SimFolder(int count, bool allSilent) {
        char pattern[] = "/tmp/pelmora-scan-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_dir = pattern;
        for (int n = 1; n <= count; ++n) {
            const bool silent = allSilent || n % 2 == 0;
            m_sims.push_back(std::make_unique<SimProcess>(
                silent ? std::vector<std::string>{"--silent"} : std::vector<std::string>{}, n));
            std::filesystem::create_symlink(m_sims.back()->SlavePath(),
                                            m_dir + "/COM" + std::to_string(n));
        }
    }
    ~SimFolder() {
        m_sims.clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    SimFolder(const SimFolder &) = delete;
    SimFolder &operator=(const SimFolder &) = delete;

    const std::string &Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::vector<std::unique_ptr<SimProcess>> m_sims;
};

struct Row {
    const char *name;
    std::vector<double> wall;
    std::vector<double> cpu;
};

ChildRun Cli(const std::vector<std::string> &args, int expectedStatus) {
    const ChildRun run = RunChild(PELMORA_CLI_PATH, args);
    if (run.exitStatus != expectedStatus) {
        throw std::runtime_error("pelmora-cli " + args.front() + " ended with " +
                                 std::to_string(run.exitStatus));
    }
    return run;
}

// The README's old loop: list, then identify on each port in turn.
Cost IdentifyLoop() {
    Cost total = Cli({"list"}, 0).cost;
    for (int n = 1; n <= kPorts; ++n) {
        const Cost one = Cli({"identify", "COM" + std::to_string(n)}, n % 2 == 0 ? 1 : 0).cost;
        total.wallMs += one.wallMs;
        total.cpuMs += one.cpuMs;
    }
    return total;
}

void Add(Row &row, const Cost &cost) {
    row.wall.push_back(cost.wallMs);
    row.cpu.push_back(cost.cpuMs);
}

int Main(int argc, char **argv) {
    int runs = 5;
    if (argc == 3 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: pelmora-scan-bench [--runs N]\n");
        return 2;
    }
    std::printf("scan benchmark: %d ports (8 answer, 8 silent), %d timed runs per row, ms\n",
                kPorts, runs);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());
    const SimFolder many(kPorts, false);
    const SimFolder one(1, true);
    Row scan{"pelmora-cli scan, 16 ports", {}, {}};
    Row loop{"list + identify loop, 16 ports", {}, {}};
    Row single{"pelmora-cli scan, 1 silent port", {}, {}};
    for (int run = 0; run < runs; ++run) {
        {
            const ScopedEnv dir("PELMORA_DEVICE_DIR", many.Dir());
            Add(scan, Cli({"scan"}, 0).cost);
            Add(loop, IdentifyLoop());
        }
        const ScopedEnv dir("PELMORA_DEVICE_DIR", one.Dir());
        Add(single, Cli({"scan"}, 1).cost);
    }
    std::printf("  %-34s %-30s %s\n", "", "wall: median [min .. max]", "CPU: median [min .. max]");
    for (const Row *row : {&scan, &loop, &single}) {
        std::printf("  %-34s %-30s %s\n", row->name, FormatSummary(Summarize(row->wall)).c_str(),
                    FormatSummary(Summarize(row->cpu)).c_str());
    }
    const double scanWall = Summarize(scan.wall).median;
    std::printf("scan of 16 / scan of 1 silent port (wall, medians): %.2f\n",
                scanWall / Summarize(single.wall).median);
    std::printf("identify loop / scan of 16 (wall, medians): %.1f\n",
                Summarize(loop.wall).median / scanWall);
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-scan-bench", pelmora::bench::Main, argc, argv);
}
