// Many resets in one process, each against a fresh simulated instrument with a fault drawn at
// random: silent, at 9600 baud, garbled at the wrong rate, chatty, a blank line in the drain,
// slow replies, or a hang-up at a random line. Counts crashes, hangs and outcomes other than
// the one the fault calls for, and compares the open descriptors and the memory of this
// process at the start and the end.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "instrument/ResetProcedure.h"
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pelmora::bench {

namespace {

using test::ScopedEnv;
using test::SimProcess;

// A reset that takes longer than this has hung: the slowest fault here waits about 2.5 s.
constexpr double kHangMs = 15000;
// A reset still running after this ends the soak, so that the soak itself cannot hang.
constexpr unsigned kWatchdogSeconds = 120;
// The lines a reset sends before the questions: the wake-up, TERMINAL OFF, *IDN?, ERR? and
// the general reset.
constexpr int kLinesBeforeQuestions = 5;
constexpr int kCalibrationLines = 8;

struct Options {
    int resets = 1000;
    unsigned seed = std::random_device{}();
};

// Answers the questions as drawn for this reset and checks that the busy indication ends
// exactly once.
class DrawnAnswers final : public ResetUser {
public:
    DrawnAnswers(bool erase, bool calibration) : m_erase(erase), m_calibration(calibration) {}
    void ShowMessage(const std::string &) override { ++messages; }
    bool AskYesNo(const std::string &) override {
        return questions++ == 0 ? m_erase : m_calibration;
    }
    void BeginBusy() override { ++busy; }
    void EndBusy() override { --busy; }

    int messages = 0;
    int questions = 0;
    int busy = 0;

private:
    bool m_erase;
    bool m_calibration;
};

// One reset's fault, the simulator's options that make it and the outcome it calls for.
struct Trial {
    std::string fault;
    std::vector<std::string> simArgs;
    bool erase = false;
    bool calibration = false;
    ResetOutcome expected = ResetOutcome::Success;
};

int LinesOfFullReset(bool erase, bool calibration) {
    return kLinesBeforeQuestions + (erase ? 1 : 0) + (calibration ? kCalibrationLines : 0);
}

Trial DrawTrial(std::mt19937 &random) {
    const auto draw = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Trial t;
    t.erase = draw(0, 1) == 1;
    t.calibration = draw(0, 1) == 1;
    switch (draw(0, 7)) {
    case 0:
        t.fault = "none";
        break;
    case 1:
        t.fault = "silent";
        t.simArgs = {"--silent"};
        t.expected = ResetOutcome::InstrumentNotFound;
        break;
    case 2:
        t.fault = "9600";
        t.simArgs = {"--baud", "9600", "--wrong-rate", "silent"};
        break;
    case 3:
        t.fault = "garbled";
        t.simArgs = {"--baud", "9600", "--wrong-rate", "garbled"};
        break;
    case 4: {
        // Up to ten lines the drain reads away; from the eleventh on, one is taken for the
        // identity.
        const int lines = draw(1, 16);
        t.fault = "chatty";
        t.simArgs = {"--chatty", std::to_string(lines)};
        t.expected = lines <= 10 ? ResetOutcome::Success : ResetOutcome::InstrumentNotFound;
        break;
    }
    case 5:
        // The blank line ends the drain and the line behind it is taken for the identity.
        t.fault = "blank drain";
        t.simArgs = {"--blank-in-drain"};
        t.expected = ResetOutcome::InstrumentNotFound;
        break;
    case 6:
        // Well inside the 500 ms a reply may take, also on a busy machine.
        t.fault = "slow replies";
        t.simArgs = {"--reply-delay", std::to_string(draw(20, 250))};
        break;
    default: {
        // Before the identity has come the port is gone when the 9600 try opens it; from the
        // first reset line on, the reset has been cut short; after the last it is done.
        const int full = LinesOfFullReset(t.erase, t.calibration);
        const int line = draw(1, full + 2);
        t.fault = "hang-up";
        t.simArgs = {"--hangup-after", std::to_string(line)};
        t.expected = line <= 3      ? ResetOutcome::ReopenFailed
                     : line <= full ? ResetOutcome::ConnectionLost
                                    : ResetOutcome::Success;
        break;
    }
    }
    return t;
}

const char *OutcomeName(ResetOutcome outcome) {
    switch (outcome) {
    case ResetOutcome::Success:
        return "success";
    case ResetOutcome::NoPortSelected:
        return "no port";
    case ResetOutcome::OpenFailed:
        return "open failed";
    case ResetOutcome::ReopenFailed:
        return "reopen failed";
    case ResetOutcome::InstrumentNotFound:
        return "not found";
    case ResetOutcome::ConnectionLost:
        return "connection lost";
    case ResetOutcome::AnswerInterrupted:
        return "answer interrupted";
    }
    return "?";
}

// The lines a successful reset sends after the identity, as the simulator records them.
std::vector<std::string> ResetLines(const std::string &rate, bool erase, bool calibration) {
    std::vector<std::string> lines = {"ERR?", "*RST;*RST 1;ERR?;LOCAL"};
    if (erase) {
        lines.emplace_back("*RST 1;ERR?;LOCAL");
    }
    if (calibration) {
        for (const char *kind : {"LAS", "TEC"}) {
            for (int channel = 1; channel <= 4; ++channel) {
                lines.push_back(std::string(kind) + ":CHAN " + std::to_string(channel) + ";" +
                                kind + ":USERCAL:EDIT 1;RESET;ERR?;LOCAL");
            }
        }
    }
    for (std::string &line : lines) {
        line.insert(0, rate + "\t");
        line += "\\r\\n";
    }
    return lines;
}

// A success counts only when the instrument received the reset lines the answers call for,
// after its identity query.
bool ResetReachedInstrument(const std::vector<std::string> &transcript, const Trial &trial) {
    size_t identity = transcript.size();
    for (size_t i = 0; i < transcript.size(); ++i) {
        if (transcript[i].ends_with("\t*IDN?\\r\\n")) {
            identity = i;
        }
    }
    if (identity == transcript.size()) {
        return false;
    }
    const std::string rate = transcript[identity].substr(0, transcript[identity].find('\t'));
    const std::vector<std::string> after(transcript.begin() + static_cast<long>(identity) + 1,
                                         transcript.end());
    return after == ResetLines(rate, trial.erase, trial.calibration);
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count - 1; // the directory iterator's own
}

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status in KiB.
long StatusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return -1;
}

extern "C" void OnWatchdog(int) {
    constexpr char kMessage[] = "pelmora-soak-bench: a reset hung; giving up\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::_Exit(3);
}

constexpr int kSoakPort = 7;

// A folder of this soak's own holding COM7, a link to the simulator of the current reset.
class SoakDeviceDir {
public:
    SoakDeviceDir() {
        std::string pattern = std::filesystem::temp_directory_path() / "pelmora-soak-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the port");
        }
        m_path = pattern;
    }
    ~SoakDeviceDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    SoakDeviceDir(const SoakDeviceDir &) = delete;
    SoakDeviceDir &operator=(const SoakDeviceDir &) = delete;

    const std::string &Path() const { return m_path; }
    void LinkTo(const std::string &target) const {
        const std::string link = m_path + "/COM" + std::to_string(kSoakPort);
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
    }

private:
    std::string m_path;
};

struct Tally {
    int runs = 0;
    int wrong = 0;
    std::vector<double> wallMs;
};

bool ParseOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        if (arg == "--resets") {
            options.resets = std::atoi(argv[i + 1]);
        } else if (arg == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.resets > 0;
}

} // namespace

int Main(int argc, char **argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: pelmora-soak-bench [--resets N] [--seed S]\n");
        return 2;
    }
    std::printf("soak: %d resets in one process, seed %u\n", options.resets, options.seed);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());
    std::fflush(stdout);
    std::signal(SIGALRM, OnWatchdog);
    std::mt19937 random(options.seed);
    // One port object for the whole soak, as the window keeps one for its whole life.
    CComPort port;
    int startFds = 0;
    long startRssKiB = 0;
    int hangs = 0;
    int simCrashes = 0;
    int wrong = 0;
    int busyUnbalanced = 0;
    std::map<std::string, Tally> byFault;
    // One device folder for the whole soak, its COM7 linked to each simulator in turn: setting
    // the environment anew for each reset would grow the memory of this process by itself.
    const SoakDeviceDir devices;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", devices.Path());
    const Stopwatch soakWatch;
    for (int i = 0; i < options.resets; ++i) {
        const Trial trial = DrawTrial(random);
        SimProcess sim(trial.simArgs, kSoakPort);
        devices.LinkTo(sim.LinkPath());
        if (i == 0) {
            // After the simulator is up, so that only what the resets leave behind counts.
            startFds = OpenDescriptors();
            startRssKiB = StatusKiB("VmRSS:");
        }
        DrawnAnswers user(trial.erase, trial.calibration);
        ::alarm(kWatchdogSeconds);
        const Stopwatch watch;
        const ResetOutcome outcome = RunResetProcedure(port, kSoakPort, user);
        const double wallMs = watch.Elapsed().wallMs;
        ::alarm(0);
        const std::vector<std::string> transcript = sim.Transcript();
        bool right = outcome == trial.expected && user.messages == 1;
        if (outcome == ResetOutcome::Success) {
            right = right && ResetReachedInstrument(transcript, trial);
        }
        Tally &tally = byFault[trial.fault];
        if (tally.wallMs.empty()) {
            tally.wallMs.reserve(static_cast<size_t>(options.resets)); // no growth later on
        }
        ++tally.runs;
        tally.wallMs.push_back(wallMs);
        if (!right) {
            ++wrong;
            ++tally.wrong;
            std::printf("reset %d (%s, %s): %s, expected %s\n", i + 1, trial.fault.c_str(),
                        trial.simArgs.empty() ? "-" : trial.simArgs.back().c_str(),
                        OutcomeName(outcome), OutcomeName(trial.expected));
        }
        hangs += wallMs > kHangMs ? 1 : 0;
        simCrashes += sim.EndingSignal() != 0 ? 1 : 0;
        busyUnbalanced += user.busy != 0 ? 1 : 0;
        if ((i + 1) % 100 == 0) {
            std::printf("%5d resets: %d wrong, descriptors %d, RSS %ld KiB\n", i + 1, wrong,
                        OpenDescriptors(), StatusKiB("VmRSS:"));
            std::fflush(stdout);
        }
    }
    const int endFds = OpenDescriptors();
    const long endRssKiB = StatusKiB("VmRSS:");
    std::printf("\nwall of the whole soak: %.0f s\n", soakWatch.Elapsed().wallMs / 1000);
    std::printf("%-14s %6s %6s   %s\n", "fault", "resets", "wrong", "wall ms: median [min .. max]");
    for (const auto &[fault, tally] : byFault) {
        std::printf("%-14s %6d %6d   %s\n", fault.c_str(), tally.runs, tally.wrong,
                    FormatSummary(Summarize(tally.wallMs)).c_str());
    }
    std::printf("crashes: 0 of this process (it got to the end), %d of the simulator\n",
                simCrashes);
    std::printf("hangs (a reset over %.0f s): %d\n", kHangMs / 1000, hangs);
    std::printf("wrong outcomes: %d; busy indication not ended exactly once: %d\n", wrong,
                busyUnbalanced);
    std::printf("open descriptors: %d at the start, %d at the end\n", startFds, endFds);
    std::printf("RSS: %ld KiB at the start, %ld KiB at the end, peak %ld KiB\n", startRssKiB,
                endRssKiB, StatusKiB("VmHWM:"));
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return wrong == 0 && hangs == 0 && simCrashes == 0 && busyUnbalanced == 0 && endFds <= startFds
               ? 0
               : 1;
}

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-soak-bench", pelmora::bench::Main, argc, argv);
}
