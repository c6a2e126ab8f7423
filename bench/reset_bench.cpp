// Times a whole reset of a simulated instrument three ways: the reset procedure in this
// process, pelmora-cli as a whole process, and the same exchange written with pyserial
// (bench/python/reset_with_pyserial.py) as a whole python3 process; each on the local
// pseudo-terminal and through ser2net on loopback (rfc2217://), which shows the network's cost.
// Prints the figures and whether each target is met.
#include "bench/support/BenchMain.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Machine.h"
#include "bench/support/PollOvershoot.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "instrument/ResetProcedure.h"
#include "serial/ComPort.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::bench {

namespace {

using test::ScopedEnv;
using test::Ser2netProcess;
using test::SimProcess;

constexpr double kWallMarginMs = 5;
constexpr double kCpuTargetMs = 2;
constexpr int kOvershootRuns = 5;

struct Scenario {
    const char *name;
    const char *title;
    std::vector<std::string> simArgs;
    double floorMs; // the waits the protocol itself prescribes
    ResetOutcome outcome;
    int exitStatus; // of pelmora-cli and of the script
};

const std::vector<Scenario> kScenarios = {
    {"responsive",
     "responsive instrument at 38400 baud, No to both questions",
     {},
     100,
     ResetOutcome::Success,
     0},
    {"silent",
     "silent instrument, both rates tried",
     {"--silent"},
     1200,
     ResetOutcome::InstrumentNotFound,
     1},
};

struct Options {
    int runs = 20;
    std::string python = "/usr/bin/python3";
    std::string only; // one scenario by name, or all
};

// Says No to both questions, as pelmora-cli does with --erase-saved=no
// --reset-calibration=no, without a terminal to write to.
class AnswersNo final : public ResetUser {
public:
    void ShowMessage(const std::string &) override {}
    bool AskYesNo(const std::string &) override { return false; }
    void BeginBusy() override {}
    void EndBusy() override {}
};

// The number the ports file gives the instrument behind ser2net; the simulator is COM7.
constexpr int kNetworkPort = 9;

const std::string &WritePortsFile(const std::string &path, const std::string &url) {
    std::ofstream(path) << "COM" << kNetworkPort << ' ' << url << '\n';
    return path;
}

// The simulated instrument, and ser2net serving it over RFC 2217 on loopback as COM9 of a
// ports file of the benchmark's own (one client at a time, ser2net's default).
struct Rig {
    explicit Rig(const std::vector<std::string> &simArgs)
        : sim(simArgs), deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir()),
          ser2net(sim.SlavePath(), Ser2netProcess::Mode::Rfc2217),
          portsFile("PELMORA_PORTS_FILE",
                    WritePortsFile(sim.DeviceDir() + "/ports", ser2net.Url())) {}

    SimProcess sim;
    ScopedEnv deviceDir;
    Ser2netProcess ser2net;
    ScopedEnv portsFile;
};

// Where a contender finds the instrument: its port number, and what pyserial opens.
struct Way {
    const char *suffix;
    std::function<int(const Rig &)> portNumber;
    std::function<std::string(const Rig &)> pyserialUrl;
};

const Way kLocal = {"", [](const Rig &rig) { return rig.sim.Port(); },
                    [](const Rig &rig) { return rig.sim.LinkPath(); }};
// ser2net gives no answer to DTR and RTS on a pseudo-terminal, which pyserial waits for unless
// told not to.
const Way kNetwork = {" (rfc2217)", [](const Rig &) { return kNetworkPort; },
                      [](const Rig &rig) { return rig.ser2net.Url() + "?ign_set_control"; }};

// One way of doing the reset; throws when a run does not end as the scenario says.
struct Contender {
    std::string name;
    std::function<Cost(const Scenario &, const Rig &)> run;
};

void Expect(bool ok, const std::string &what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// The three ways on the local port, then the same three through ser2net.
std::vector<Contender> MakeContenders(const Options &options) {
    std::vector<Contender> contenders;
    for (const Way &way : {kLocal, kNetwork}) {
        contenders.push_back(
            {std::string("reset in process") + way.suffix,
             [way](const Scenario &scenario, const Rig &rig) {
                 CComPort port;
                 AnswersNo user;
                 const Stopwatch watch;
                 const ResetOutcome outcome = RunResetProcedure(port, way.portNumber(rig), user);
                 const Cost cost = watch.Elapsed();
                 Expect(outcome == scenario.outcome, "the reset in process ended another way");
                 return cost;
             }});
        contenders.push_back(
            {std::string("pelmora-cli process") + way.suffix,
             [way](const Scenario &scenario, const Rig &rig) {
                 const ChildRun run = RunChild(
                     PELMORA_CLI_PATH, {"reset", "COM" + std::to_string(way.portNumber(rig)),
                                        "--erase-saved=no", "--reset-calibration=no"});
                 Expect(run.exitStatus == scenario.exitStatus,
                        "pelmora-cli exited with " + std::to_string(run.exitStatus));
                 return run.cost;
             }});
        contenders.push_back(
            {std::string("python3 + pyserial") + way.suffix,
             [way, python = options.python](const Scenario &scenario, const Rig &rig) {
                 const ChildRun run =
                     RunChild(python, {PELMORA_PYSERIAL_SCRIPT, way.pyserialUrl(rig)});
                 Expect(run.exitStatus == scenario.exitStatus,
                        "the pyserial script exited with " + std::to_string(run.exitStatus));
                 return run.cost;
             }});
    }
    return contenders;
}

// Each contender once against a fresh instrument: all must put the same lines on the wire,
// or the comparison is not fair. Also warms the caches.
void CheckSameExchange(const Scenario &scenario, const std::vector<Contender> &contenders) {
    std::vector<std::string> reference;
    for (const Contender &contender : contenders) {
        Rig rig(scenario.simArgs);
        contender.run(scenario, rig);
        const std::vector<std::string> wire = rig.sim.Transcript();
        if (&contender == &contenders.front()) {
            reference = wire;
            continue;
        }
        if (wire != reference) {
            std::fprintf(stderr, "%s sent other lines than %s:\n", contender.name.c_str(),
                         contenders.front().name.c_str());
            for (const std::string &line : wire) {
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
            throw std::runtime_error("the exchanges differ");
        }
    }
}

struct Row {
    std::string name;
    Summary wall;
    Summary cpu;
};

std::vector<Row> TimeScenario(const Scenario &scenario, const std::vector<Contender> &contenders,
                              const Options &options) {
    std::vector<std::vector<Cost>> costs(contenders.size());
    {
        const Rig rig(scenario.simArgs);
        for (int i = 0; i < options.runs; ++i) {
            // Take turns, so that a slow spell of the machine hits all alike.
            for (size_t k = 0; k < contenders.size(); ++k) {
                const size_t which = (k + static_cast<size_t>(i)) % contenders.size();
                costs[which].push_back(contenders[which].run(scenario, rig));
            }
        }
    }
    std::vector<Row> rows;
    for (size_t k = 0; k < contenders.size(); ++k) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Cost &cost : costs[k]) {
            wall.push_back(cost.wallMs);
            cpu.push_back(cost.cpuMs);
        }
        rows.push_back({contenders[k].name, Summarize(wall), Summarize(cpu)});
    }
    return rows;
}

// What a program costs to start and end, doing nothing of a reset.
Row TimeStart(const std::string &name, const std::string &path,
              const std::vector<std::string> &args, int runs) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = RunChild(path, args);
        Expect(run.exitStatus == 0, name + " failed (for python3: is python3-serial installed?)");
        wall.push_back(run.cost.wallMs);
        cpu.push_back(run.cost.cpuMs);
    }
    return {name, Summarize(wall), Summarize(cpu)};
}

void PrintRow(const Row &row, double floorMs) {
    std::printf("  %-30s %-28s %+8.2f   %s\n", row.name.c_str(), FormatSummary(row.wall).c_str(),
                row.wall.median - floorMs, FormatSummary(row.cpu).c_str());
}

void PrintVerdict(std::string_view what, bool met, const std::string &figures) {
    std::printf("  %-58s %-24s %s\n", std::string(what).c_str(), figures.c_str(),
                met ? "met" : "NOT MET");
}

// "1.50 ms", or "+1.50 ms" for a difference.
std::string Ms(double value, bool difference = false) {
    char text[32];
    std::snprintf(text, sizeof text, difference ? "%+.2f ms" : "%.2f ms", value);
    return text;
}

// rows: in process, pelmora-cli, python, on the local port and then through ser2net.
void PrintNetworkCost(const std::vector<Row> &rows) {
    const size_t ways = rows.size() / 2;
    std::printf("through ser2net, added to the local port (medians):\n");
    for (size_t k = 0; k < ways; ++k) {
        const Row &local = rows[k];
        const Row &network = rows[k + ways];
        std::printf("  %-30s wall %s, CPU %s\n", local.name.c_str(),
                    Ms(network.wall.median - local.wall.median, true).c_str(),
                    Ms(network.cpu.median - local.cpu.median, true).c_str());
    }
}

// rows: in process, pelmora-cli, python, in that order.
void PrintVerdicts(const Scenario &scenario, const std::vector<Row> &rows) {
    const Row &inProcess = rows[0];
    const Row &cli = rows[1];
    const Row &python = rows[2];
    std::printf("targets (%s, on medians):\n", scenario.name);
    PrintVerdict("reset wall within 5 ms of the floor",
                 inProcess.wall.median - scenario.floorMs <= kWallMarginMs,
                 Ms(inProcess.wall.median - scenario.floorMs, true));
    PrintVerdict("reset CPU under 2 ms", inProcess.cpu.median < kCpuTargetMs,
                 Ms(inProcess.cpu.median));
    PrintVerdict("pelmora-cli process faster than the python3 process",
                 cli.wall.median < python.wall.median,
                 Ms(cli.wall.median) + " < " + Ms(python.wall.median));
}

void RunScenario(const Scenario &scenario, const std::vector<Contender> &contenders,
                 const Options &options) {
    std::printf("\n== %s: %s (floor %.0f ms)\n", scenario.name, scenario.title, scenario.floorMs);
    CheckSameExchange(scenario, contenders);
    std::printf("same lines on the wire from all %zu: yes\n", contenders.size());
    const std::vector<Row> rows = TimeScenario(scenario, contenders, options);
    std::printf("  %-30s %-28s %9s   %s\n", "", "wall ms: median [min .. max]", "over floor",
                "CPU ms: median [min .. max]");
    for (const Row &row : rows) {
        PrintRow(row, scenario.floorMs);
    }
    PrintNetworkCost(rows);
    PrintVerdicts(scenario, rows);
}

bool ParseOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char *value = argv[++i];
        if (arg == "--runs") {
            options.runs = std::atoi(value);
        } else if (arg == "--python") {
            options.python = value;
        } else if (arg == "--scenario") {
            options.only = value;
        } else {
            return false;
        }
    }
    const bool knownScenario =
        options.only.empty() ||
        std::any_of(kScenarios.begin(), kScenarios.end(),
                    [&](const Scenario &s) { return options.only == s.name; });
    return options.runs > 0 && knownScenario;
}

} // namespace

int Main(int argc, char **argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: pelmora-reset-bench [--runs N] [--python PATH] "
                             "[--scenario responsive|silent]\n");
        return 2;
    }
    const std::vector<Contender> contenders = MakeContenders(options);
    std::printf("reset benchmark: %d timed runs per row, all times in ms\n", options.runs);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());
    // An empty reply read asks poll() for its limit + 1 ms: 101 ms in the drain, 501 ms for a
    // reply.
    std::printf("poll() overshoot: 101 ms wait %s, 501 ms wait %s\n",
                FormatSummary(MeasurePollOvershoot(101, kOvershootRuns)).c_str(),
                FormatSummary(MeasurePollOvershoot(501, kOvershootRuns)).c_str());
    std::printf("start and end of a process, no reset:\n");
    for (const Row &row :
         {TimeStart("pelmora-cli --help", PELMORA_CLI_PATH, {"--help"}, options.runs),
          TimeStart("python3 -c 'import serial'", options.python, {"-c", "import serial"},
                    options.runs)}) {
        std::printf("  %-30s wall %s, CPU %s\n", row.name.c_str(), FormatSummary(row.wall).c_str(),
                    FormatSummary(row.cpu).c_str());
    }
    for (const Scenario &scenario : kScenarios) {
        if (options.only.empty() || options.only == scenario.name) {
            RunScenario(scenario, contenders, options);
        }
    }
    std::printf("\nload average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-reset-bench", pelmora::bench::Main, argc, argv);
}
