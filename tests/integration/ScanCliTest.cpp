// pelmora-cli scan, "auto" as the port, and the system console left alone: several simulated
// ports at once in one device folder.
#include "tests/support/OutputLines.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using test::Attempt;
using test::Concat;
using test::Lines;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

// The identity every simulator here gives unless --idn replaces it.
const std::string kIdentity = "Tamrik Instruments,TLD-4020,SIM0001,1.1.0";

// The simulators' parts in these tests.
const Args kAt38400 = {};
// Answers only at 9600, so the scan's 38400 attempt hears nothing and the 9600 attempt finds the
// instrument.
const Args kAt9600 = {"--baud", "9600"};
const Args kSilent = {"--silent"};
const Args kOtherDevice = {"--idn", "Acme Meter"};
// An identity of five bytes that are not text; COM6's expected line shows how the scan must print
// them, each byte escaped.
const Args kGarbled = {"--idn", "\xf3\x9c\x81\x05\xfe"};
const Args kHangsUp = {"--hangup-after", "2"}; // after TERMINAL OFF, before *IDN?

// What a port that yields no instrument receives: the connection attempt at 38400, then the same
// attempt at 9600.
const Lines kBothAttempts = Concat({Attempt("38400"), Attempt("9600")});

bool Contains(const std::string &text, const std::string &piece) {
    return text.find(piece) != std::string::npos;
}

// Simulators linked as COM<n> into one device folder that PELMORA_DEVICE_DIR names.
class Bench {
public:
    // mkdtemp fills in the XXXXXX and creates a fresh folder. One simulator starts per map entry,
    // and its link becomes COM<n> in that folder. PELMORA_DEVICE_DIR is set only after every link
    // exists.
    explicit Bench(const std::map<int, Args> &ports) {
        char pattern[] = "/tmp/pelmora-scan-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        for (const auto &[n, args] : ports) {
            m_sims[n] = std::make_unique<SimProcess>(args, n);
            // Through the simulator's own link, which goes when it ends: a pseudo-terminal's
            // number is soon reused by another test's simulator.
            fs::create_symlink(m_sims[n]->LinkPath(), Device(n));
        }
        m_env = std::make_unique<ScopedEnv>("PELMORA_DEVICE_DIR", m_dir);
    }
    // Simulators stop first, then the held descriptor is closed, then the folder goes. The ignored
    // error_code keeps removal from throwing in a destructor. The environment variables are
    // restored after the body, when the ScopedEnv members are destroyed.
    ~Bench() {
        m_sims.clear();
        if (m_heldFd >= 0) {
            ::close(m_heldFd);
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    // The path the program should report for COM<n>: the link, not the pseudo-terminal behind it.
    std::string Device(int n) const { return m_dir + "/COM" + std::to_string(n); }
    // What port n's simulator received; stops it.
    Lines Wire(int n) { return m_sims.at(n)->Transcript(); }

    // Port n becomes the system console of a stand-in sysfs.
    void MakeConsole(int n) {
        struct stat info {};
        ASSERT_EQ(::stat(m_sims.at(n)->SlavePath().c_str(), &info), 0);
        const fs::path sys = fs::path(m_dir) / "sys";
        fs::create_directories(sys / "console");
        fs::create_directories(sys / "ttyS0");
        std::ofstream(sys / "console" / "active") << "tty0 ttyS0\n";
        std::ofstream(sys / "ttyS0" / "dev")
            << major(info.st_rdev) << ':' << minor(info.st_rdev) << '\n';
        m_sysEnv = std::make_unique<ScopedEnv>("PELMORA_SYS_CLASS_TTY", sys.string());
    }

    // Another program holds port n, as serial programs do: open and locked.
    void Hold(int n) {
        // O_NONBLOCK keeps open from waiting on the line, and LOCK_NB makes flock fail at once
        // instead of blocking. The descriptor stays open until the destructor, so the lock lasts
        // the whole test.
        m_heldFd =
            ::open(m_sims.at(n)->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_heldFd, 0);
        ASSERT_EQ(::flock(m_heldFd, LOCK_EX | LOCK_NB), 0);
    }

private:
    std::string m_dir;
    std::map<int, std::unique_ptr<SimProcess>> m_sims;
    std::unique_ptr<ScopedEnv> m_env;
    std::unique_ptr<ScopedEnv> m_sysEnv;
    int m_heldFd = -1;
};

// Eight ports give eight kinds of line: a refused console, the instrument at 38400, the instrument
// at 9600, silence, another device, bytes that are not text, a port held by another program, and a
// hang-up.
TEST(ScanCli, OneLinePerPortInPortOrderAndOnlyTheConnectionPhaseOnTheWire) {
    Bench bench({{1, kAt38400},
                 {2, kAt38400},
                 {3, kAt9600},
                 {4, kSilent},
                 {5, kOtherDevice},
                 {6, kGarbled},
                 {7, kAt38400},
                 {8, kHangsUp}});
    // Port 1 becomes the console and port 7 is held before the scan starts.
    bench.MakeConsole(1);
    bench.Hold(7);
    const auto result = RunCli({"scan"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // For each port: the text that must follow its name, device and tab, plus pieces that must
    // appear later in the same line.
    const struct {
        std::string begins;
        std::vector<std::string> holds;
    } expected[] = {
        {"not asked: it is the system console", {"--allow-console"}},
        {"38400 baud: " + kIdentity, {}},
        {"9600 baud: " + kIdentity, {}},
        {"no instrument: At 38400 baud: nothing was heard. At 9600 baud: nothing was heard.", {}},
        {"no instrument: At 38400 baud: \"Acme Meter\", not a Tamrik or Orvandell instrument. "
         "At 9600 baud: ",
         {"bytes that are not text"}},
        {"no instrument: At 38400 baud: 5 bytes that are not text (\\xf3\\x9c\\x81\\x05\\xfe)",
         {"At 9600 baud: "}},
        {"not opened: " + bench.Device(7) + " is in use by another program.", {}},
        {"no instrument: At 38400 baud: nothing was heard. Not opened again at 9600 baud: ", {}},
    };
    const Lines lines = test::OutputLines(result.out);
    ASSERT_EQ(lines.size(), std::size(expected)) << result.out;
    for (int n = 1; n <= 8; ++n) {
        const std::string &line = lines[static_cast<size_t>(n - 1)];
        const auto &e = expected[n - 1];
        const std::string head = "COM" + std::to_string(n) + "\t" + bench.Device(n) + "\t";
        EXPECT_TRUE(line.starts_with(head + e.begins)) << line;
        for (const std::string &piece : e.holds) {
            EXPECT_TRUE(Contains(line, piece)) << line;
        }
    }
    // Neither the console nor the held port receives anything. COM2 stops after one attempt
    // because it was identified at 38400. COM8 gets only the first two lines of the 38400 attempt
    // before hanging up, and no 9600 attempt follows.
    EXPECT_EQ(bench.Wire(1), Lines{});
    EXPECT_EQ(bench.Wire(2), Attempt("38400"));
    EXPECT_EQ(bench.Wire(3), kBothAttempts);
    for (const int n : {4, 5, 6}) {
        EXPECT_EQ(bench.Wire(n), kBothAttempts) << "COM" << n;
    }
    EXPECT_EQ(bench.Wire(7), Lines{});
    const Lines first = Attempt("38400");
    EXPECT_EQ(bench.Wire(8), Lines(first.begin(), first.begin() + 2));
}

// More ports than are asked at once: each waits its turn and still gets its own line.
TEST(ScanCli, ManyPortsFewAtATime) {
    // The ports are 3, 6, up to 48. Odd n (3, 9, 15, ...) answer at 38400, while even n (6, 12,
    // ...) are silent.
    std::map<int, Args> ports;
    for (int n = 1; n <= 16; ++n) {
        ports[n * 3] = n % 2 == 0 ? kSilent : kAt38400;
    }
    Bench bench(ports);
    // Sixteen ports with --jobs=5, so some ports must wait for others.
    const auto result = RunCli({"scan", "--jobs=5"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const Lines lines = test::OutputLines(result.out);
    ASSERT_EQ(lines.size(), ports.size()) << result.out;
    size_t i = 0;
    // The map iterates in ascending port number, the order the scan's lines must follow. Empty
    // args mark a simulator that answers at 38400.
    for (const auto &[n, args] : ports) {
        const std::string head = "COM" + std::to_string(n) + "\t" + bench.Device(n) + "\t";
        const std::string what = args.empty() ? "38400 baud: " + kIdentity : "no instrument: ";
        const std::string &line = lines[i++];
        EXPECT_TRUE(line.starts_with(head + what)) << line;
        EXPECT_EQ(bench.Wire(n), args.empty() ? Attempt("38400") : kBothAttempts);
    }
}

TEST(ScanCli, NamedPortsAsJsonAndExitStatus) {
    Bench bench({{2, kAt38400}, {4, kSilent}, {9, kSilent}});
    // The ports are named out of order, COM4 then a bare 2, yet ports[0] is COM2, so results come
    // back sorted by port. One identified port makes the overall outcome found.
    const auto found = RunCli({"scan", "COM4", "2", "--json", "--jobs=1"});
    EXPECT_EQ(found.exitStatus, 0) << found.err;
    const auto object = nlohmann::json::parse(found.out);
    EXPECT_EQ(object["outcome"], "found");
    ASSERT_EQ(object["ports"].size(), 2u);
    const auto &instrument = object["ports"][0];
    EXPECT_EQ(instrument["port"], "COM2");
    EXPECT_EQ(instrument["device"], bench.Device(2));
    EXPECT_EQ(instrument["rate"], 38400);
    EXPECT_EQ(instrument["identity"], kIdentity);
    EXPECT_EQ(instrument["outcome"], "identified");
    const auto &silent = object["ports"][1];
    EXPECT_EQ(silent["port"], "COM4");
    EXPECT_EQ(silent["outcome"], "not-found");
    EXPECT_EQ(silent["identity"], nullptr);
    // One entry in heard for each rate tried on the silent port.
    EXPECT_EQ(silent["heard"].size(), 2u);

    // --jobs given as a separate argument. With only a silent port, the exit status is 1, and the
    // line for COM9 still comes out.
    const auto none = RunCli({"scan", "COM9", "--jobs", "2"});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_TRUE(none.out.starts_with("COM9\t")) << none.out;
    EXPECT_EQ(bench.Wire(9), kBothAttempts);
}

TEST(ScanCli, WrongUsageOpensNothing) {
    Bench bench({{2, kAt38400}});
    // Each is a usage error: auto or COM0 given to scan, --jobs of 0 or 65, --jobs missing or not
    // a number, unknown options, auto together with another port, and a reset that leaves one
    // question to a terminal.
    const Args cases[] = {
        {"scan", "auto"},
        {"scan", "COM0"},
        {"scan", "--jobs=0"},
        {"scan", "--jobs=65"},
        {"scan", "--jobs"},
        {"scan", "--jobs=x"},
        {"scan", "--trace"},
        {"scan", "--frobnicate"},
        {"identify", "auto", "COM2"},
        {"reset", "auto", "--erase-saved=no"}, // no terminal for the second question
    };
    for (const Args &args : cases) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, "") << ::testing::PrintToString(args);
    }
    // None of these runs reached the simulator.
    EXPECT_EQ(bench.Wire(2), Lines{});
}

TEST(ScanCli, TheSystemConsoleIsRefusedUnlessAllowedAndStaysListed) {
    Bench bench({{1, kAt38400}});
    bench.MakeConsole(1);
    // Each command names the console and must fail with exit 1, mentioning the system console on
    // stdout or stderr.
    const Args commands[] = {
        {"identify", "COM1"},
        {"reset", "COM1", "--erase-saved=no", "--reset-calibration=no"},
        {"mem", "read", "COM1", "100", "--byte"},
        {"scan", "COM1"},
    };
    for (const Args &command : commands) {
        const auto result = RunCli(command);
        EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(command);
        EXPECT_TRUE(Contains(result.err + result.out, "system console")) << result.err;
    }
    // As JSON the refusal has no rate, and its error names the option that would allow the
    // console.
    const auto json = RunCli({"identify", "COM1", "--json"});
    const auto refused = nlohmann::json::parse(json.out);
    EXPECT_EQ(refused["outcome"], "system-console");
    EXPECT_EQ(refused["rate"], nullptr);
    EXPECT_TRUE(Contains(refused["error"], "--allow-console")) << json.out;
    const auto list = RunCli({"list"});
    // list still shows the console, marked as such, without asking it.
    EXPECT_EQ(list.out, "COM1\t" + bench.Device(1) + "\tsystem console\n");
    EXPECT_EQ(bench.Wire(1), Lines{});

    // A fresh bench, because Wire stopped the first simulator.
    Bench again({{1, kAt38400}});
    again.MakeConsole(1);
    EXPECT_EQ(RunCli({"identify", "COM1", "--allow-console"}).exitStatus, 0);
    EXPECT_EQ(RunCli({"scan", "COM1", "--allow-console"}).exitStatus, 0);
    // Not named, the console is not asked, also with the option.
    EXPECT_EQ(RunCli({"scan", "--allow-console"}).exitStatus, 1);
    // Two 38400 attempts: one from identify and one from the named scan; the unnamed scan added
    // none.
    EXPECT_EQ(again.Wire(1), Concat({Attempt("38400"), Attempt("38400")}));
}

TEST(ScanCli, AutoResetsTheOneInstrumentAndNothingElse) {
    Bench bench({{2, kSilent}, {5, kAt38400}, {6, kOtherDevice}});
    // auto scans the ports first, and only COM5 holds the instrument.
    const auto result = RunCli({"reset", "auto", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n" +
                  std::string(test::user_texts::kSuccess) + "\n");
    // The port that auto chose is named on stderr, keeping stdout to the reset's own report.
    EXPECT_TRUE(Contains(result.err, "COM5")) << result.err;
    // COM5 receives a 38400 attempt from the scan, another when the reset connects, and then the
    // error query and the reset line.
    EXPECT_EQ(bench.Wire(5),
              Concat({Attempt("38400"),
                      Attempt("38400"),
                      {"38400\tERR?\\r\\n", "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n"}}));
    EXPECT_EQ(bench.Wire(2), kBothAttempts);
    EXPECT_EQ(bench.Wire(6), kBothAttempts);
}

TEST(ScanCli, AutoWithoutAnInstrumentSaysWhatEachPortGave) {
    Bench bench({{2, kSilent}, {6, kOtherDevice}});
    // Neither port holds the instrument, so identify auto fails with exit 1.
    const auto result = RunCli({"identify", "auto"});
    EXPECT_EQ(result.exitStatus, 1);
    // stderr holds the not-found text, then one scan line per port in port order.
    const Lines err = test::OutputLines(result.err);
    ASSERT_EQ(err.size(), 3u) << result.err;
    EXPECT_EQ(err[0], test::user_texts::kNotFound);
    EXPECT_TRUE(err[1].starts_with("COM2\t" + bench.Device(2) + "\tno instrument: ")) << err[1];
    EXPECT_TRUE(Contains(err[2], "\"Acme Meter\", not a Tamrik")) << err[2];
    EXPECT_EQ(bench.Wire(2), kBothAttempts);
}

// With no port at all there is no baud rate to advise on: scan and auto say there is no port,
// and why when the device folder is missing, as list does.
TEST(ScanCli, ScanAndAutoWithNoPortSaySoAndWhy) {
    // The folder's name carries the process id to keep it apart from other runs. The first case
    // uses this existing empty folder; the second uses a path that does not exist, which the
    // program must explain.
    const std::string dir = ::testing::TempDir() + "pelmora-no-ports-" + std::to_string(getpid());
    fs::create_directory(dir);
    const std::string missing = dir + "/missing";
    const struct {
        std::string deviceDir;
        std::string why;
    } cases[] = {
        {dir, ""},
        {missing, "PELMORA_DEVICE_DIR is " + missing + ", a folder that does not exist.\n"},
    };
    for (const auto &c : cases) {
        const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", c.deviceDir);
        const auto scan = RunCli({"scan"});
        EXPECT_EQ(scan.exitStatus, 1);
        EXPECT_EQ(scan.err, "No serial ports found.\n" + c.why);
        const auto automatic = RunCli({"identify", "auto"});
        EXPECT_EQ(automatic.exitStatus, 1);
        EXPECT_EQ(automatic.err,
                  "pelmora-cli: auto: there is no port to ask.\nNo serial ports found.\n" + c.why);
        // As JSON, reset auto with no port reports a null port, outcome no-port and an empty list.
        const auto asJson =
            RunCli({"reset", "auto", "--erase-saved=no", "--reset-calibration=no", "--json"});
        EXPECT_EQ(asJson.exitStatus, 1);
        // Both sides are parsed before comparing, so key order and spacing do not matter.
        EXPECT_EQ(nlohmann::json::parse(asJson.out),
                  nlohmann::json::parse(R"({"port": null, "outcome": "no-port", "ports": []})"));
    }
    // fs::remove takes the folder only because it is still empty; missing was never created.
    fs::remove(dir);
}

TEST(ScanCli, AutoWithTwoInstrumentsNamesThemAndResetsNothing) {
    // COM3 answers only at 9600 and COM5 at 38400, so the scan finds two instruments.
    Bench bench({{3, kAt9600}, {5, kAt38400}});
    const auto result = RunCli({"reset", "auto", "--erase-saved=yes", "--reset-calibration=no"});
    // With two instruments auto chooses neither: exit 2, nothing on stdout, and both ports named
    // on stderr.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, "COM3\t")) << result.err;
    EXPECT_TRUE(Contains(result.err, "COM5\t")) << result.err;
    // Only the scan's connection attempts reached either port; no reset line was sent.
    EXPECT_EQ(bench.Wire(3), kBothAttempts);
    EXPECT_EQ(bench.Wire(5), Attempt("38400"));
}

} // namespace
} // namespace pelmora
