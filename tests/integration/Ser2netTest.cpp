// pelmora-cli through Debian's ser2net serving the simulated instrument: over RFC 2217 every run
// gives what the same run on the local port gives (exit status, texts, and the lines at their
// rates as the instrument received them); over raw TCP the instrument resets at the server's
// rate, and when nothing answers the reason says where that rate is set. A scan of every port
// asks the ports file's network ports too.
#include "tests/support/RunProgram.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using test::Attempt;
using test::Concat;
using test::Lines;
using test::RunCli;
using test::ScopedEnv;
using test::Ser2netProcess;
using test::SimProcess;
using test::WithoutRates;
using Args = std::vector<std::string>;

// The simulator is COM7; the ports file names the server COM9.
constexpr const char *kLocalPort = "COM7";
constexpr const char *kNetworkPort = "COM9";
// Stands for the port in a case's arguments.
constexpr const char *kPort = "PORT";

// The simulated instrument on COM7, and a ports file of this run's own naming `url` (if any) as
// COM9, so that no ports file of the machine changes the result.
class Bench {
public:
    explicit Bench(Args simArgs)
        : m_sim(std::move(simArgs)), m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()),
          m_portsFile("PELMORA_PORTS_FILE", m_sim.DeviceDir() + "/ports") {}

    SimProcess &Sim() { return m_sim; }

    // Names `url` as COM9 in the ports file and returns that name.
    std::string NameInPortsFile(const std::string &url) {
        std::ofstream(m_sim.DeviceDir() + "/ports") << kNetworkPort << ' ' << url << '\n';
        return kNetworkPort;
    }

private:
    SimProcess m_sim;
    ScopedEnv m_deviceDir;
    ScopedEnv m_portsFile;
};

Args WithPort(Args args, const std::string &port) {
    for (std::string &arg : args) {
        if (arg == kPort) {
            arg = port;
        }
    }
    return args;
}

void ReplaceAll(std::string &text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string UpTo9600(const std::string &err) {
    return err.substr(0, err.find("At 9600 baud: "));
}

// What one run of pelmora-cli gave, with the port's naming (its name, device and description)
// replaced by PORT.
struct CliRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
    Lines wire; // the simulator's record
};

// The local port, or ser2net: at its default of one client at a time, named COM9 in a ports
// file; or taking two clients, named by its bare URL.
enum class Server { Local, OneConnection, TwoConnections };

struct Case {
    const char *name;
    Args sim;
    Args cli; // with PORT for the port
    int exitStatus;
    // When the instrument's reply is already waiting, the rate changes while its lines still
    // arrive: the rate the simulator sees for the last line sent at 38400, and which of its
    // garbled replies are heard at 9600, depend on timing. Compare the lines, and what was heard
    // at 38400.
    bool timingBound = false;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

const char *ServerName(Server server) {
    switch (server) {
    case Server::Local:
        return "Local";
    case Server::OneConnection:
        return "OneConnection";
    case Server::TwoConnections:
        return "TwoConnections";
    }
    return "";
}

void PrintTo(Server server, std::ostream *os) {
    *os << ServerName(server);
}

CliRun RunCase(const Case &c, Server server) {
    Bench bench(c.sim);
    std::optional<Ser2netProcess> ser2net;
    std::string port = kLocalPort;
    if (server != Server::Local) {
        ser2net.emplace(bench.Sim().SlavePath(), Ser2netProcess::Mode::Rfc2217, 38400,
                        server == Server::TwoConnections ? std::optional<int>(2) : std::nullopt);
        port = server == Server::OneConnection ? bench.NameInPortsFile(ser2net->Url())
                                               : ser2net->Url();
    }
    const auto result = RunCli(WithPort(c.cli, port));
    CliRun run{result.exitStatus, result.out, result.err, bench.Sim().Transcript()};
    for (std::string *text : {&run.out, &run.err}) {
        ReplaceAll(*text, ser2net ? ser2net->Url() : bench.Sim().LinkPath(), kPort);
        ReplaceAll(*text, port, kPort);
        *text = std::regex_replace(*text, std::regex(R"re("(port|device|description)":"[^"]*")re"),
                                   R"("$1":"PORT")");
    }
    if (ser2net && ::testing::Test::HasFailure()) {
        std::cerr << "ser2net said:\n" << ser2net->Log();
    }
    return run;
}

const Args kResetNoNo = {"reset", kPort, "--erase-saved=no", "--reset-calibration=no"};
const Args kResetYesYes = {"reset", kPort, "--erase-saved=yes", "--reset-calibration=yes"};

Args With(Args args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

const Case kCases[] = {
    {"NoToBoth", {}, kResetNoNo, 0},
    {"YesToBoth", {}, kResetYesYes, 0},
    {"InstrumentAt9600", {"--baud", "9600"}, kResetYesYes, 0},
    {"Silent", {"--silent"}, kResetNoNo, 1},
    {"SilentAsJson", {"--silent"}, With(kResetNoNo, {"--json"}), 1},
    {"WrongIdentity", {"--idn", "Acme Multimeter"}, kResetNoNo, 1},
    {"ChattyUntilTheDrainEnds", {"--chatty", "9"}, kResetNoNo, 0},
    {"ChattyPastTheDrain", {"--chatty", "11"}, kResetNoNo, 1, true},
    // The instrument hangs up after the first reset line.
    {"HangUpMidReset", {"--hangup-after", "4"}, kResetYesYes, 1},
    {"HangUpMidResetAsJson", {"--hangup-after", "4"}, With(kResetYesYes, {"--json"}), 1},
    {"MemReadFloat", {"--memory", "100=0000803F"}, {"mem", "read", kPort, "100", "--float"}, 0},
    {"MemReadBlockInChunks", {}, {"mem", "read", kPort, "0", "--block=256"}, 0},
    {"MemWriteShort",
     {},
     {"mem", "write", kPort, "10", "--short=258", "--yes", "--last-field-zero"},
     0},
    {"MemReadHangUp", {"--hangup-after", "5"}, {"mem", "read", kPort, "0", "--block=256"}, 1},
};

class ThroughSer2net : public ::testing::TestWithParam<std::tuple<Case, Server>> {};

TEST_P(ThroughSer2net, GivesWhatTheLocalPortGives) {
    const auto &[c, server] = GetParam();
    const CliRun local = RunCase(c, Server::Local);
    ASSERT_EQ(local.exitStatus, c.exitStatus) << local.err;
    ASSERT_FALSE(local.wire.empty());

    const CliRun network = RunCase(c, server);
    EXPECT_EQ(network.exitStatus, local.exitStatus);
    EXPECT_EQ(network.out, local.out);
    if (c.timingBound) {
        EXPECT_EQ(UpTo9600(network.err), UpTo9600(local.err));
        EXPECT_EQ(WithoutRates(network.wire), WithoutRates(local.wire));
    } else {
        EXPECT_EQ(network.err, local.err);
        EXPECT_EQ(network.wire, local.wire);
    }
}

INSTANTIATE_TEST_SUITE_P(Ser2net, ThroughSer2net,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Server::OneConnection,
                                                              Server::TwoConnections)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ServerName(std::get<1>(info.param));
                         });

// Each run connects again right after the last one closed, and moves the open connection from
// 38400 to 9600: a server that takes one client at a time must serve every run, and every line
// must reach the instrument, even one sent just before the change (the instrument's reply to
// the chatty lines is already waiting then).
TEST(Ser2netOneConnection, EveryRunChangesTo9600AndLosesNoLine) {
    const struct {
        Args sim;
        int exitStatus;
        std::string out;
        bool timingBound; // the rate of the last line at 38400 depends on timing
    } cases[] = {
        {{"--baud", "9600"}, 0, "9600 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n", false},
        {{"--chatty", "11"}, 1, "38400 baud: STATUS 11\n", true},
    };
    constexpr int kRuns = 10;
    for (const auto &c : cases) {
        Bench bench(c.sim);
        Ser2netProcess ser2net(bench.Sim().SlavePath(), Ser2netProcess::Mode::Rfc2217);
        const std::string port = bench.NameInPortsFile(ser2net.Url());
        Lines wire;
        for (int run = 0; run < kRuns; ++run) {
            const auto result = RunCli({"identify", port});
            EXPECT_EQ(result.exitStatus, c.exitStatus) << "run " << run << ": " << result.err;
            EXPECT_EQ(result.out, c.out);
            wire = Concat({wire, Attempt("38400"), Attempt("9600")});
        }
        if (c.timingBound) {
            EXPECT_EQ(WithoutRates(bench.Sim().Transcript()), WithoutRates(wire));
        } else {
            EXPECT_EQ(bench.Sim().Transcript(), wire);
        }
        if (::testing::Test::HasFailure()) {
            std::cerr << "ser2net said:\n" << ser2net.Log();
        }
    }
}

// A raw TCP port stays at the server's rate whatever the search asks: an instrument at that
// rate resets, every line at that rate.
TEST(Ser2netRaw, AnInstrumentAtTheServersRateResets) {
    for (const std::string rate : {"9600", "38400"}) {
        Bench bench({"--baud", rate});
        Ser2netProcess ser2net(bench.Sim().SlavePath(), Ser2netProcess::Mode::Raw, std::stoi(rate));
        const auto result = RunCli(WithPort(kResetNoNo, bench.NameInPortsFile(ser2net.Url())));
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(result.out.ends_with(std::string(msg::kSuccess) + "\n")) << result.out;
        EXPECT_EQ(bench.Sim().Transcript(),
                  Concat({Attempt(rate),
                          {rate + "\tERR?\\r\\n", rate + "\t*RST;*RST 1;ERR?;LOCAL\\r\\n"}}))
            << ser2net.Log();
    }
}

// Nothing answers, because the instrument is silent or at another rate than the server's: the
// reason says that the rate of a raw TCP port is set on the server.
TEST(Ser2netRaw, WhenNothingAnswersTheReasonSaysTheRateIsTheServers) {
    const std::string reason = "The rate of a raw TCP port (socket://) is set on the device "
                               "server, not here: set it to the instrument's rate, or serve the "
                               "port with RFC 2217 (rfc2217://).\n";
    const struct {
        Args sim;
        std::string heard; // at each of the two rates
    } cases[] = {
        {{"--silent"}, "nothing was heard."},
        {{"--baud", "9600"}, "bytes that are not text"},
    };
    for (const auto &c : cases) {
        Bench bench(c.sim);
        Ser2netProcess ser2net(bench.Sim().SlavePath(), Ser2netProcess::Mode::Raw, 38400);
        const auto result = RunCli(WithPort(kResetNoNo, bench.NameInPortsFile(ser2net.Url())));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(std::string(msg::kNotFound) + "\n")) << result.err;
        EXPECT_TRUE(result.err.ends_with(reason)) << result.err;
        for (const std::string at : {"\nAt 38400 baud: ", "\nAt 9600 baud: "}) {
            const auto line = result.err.find(at);
            ASSERT_NE(line, std::string::npos) << result.err;
            EXPECT_NE(result.err.substr(line, result.err.find('\n', line + 1) - line).find(c.heard),
                      std::string::npos)
                << result.err;
        }
        // Every line went at the server's rate.
        for (const std::string &record : bench.Sim().Transcript()) {
            EXPECT_TRUE(record.starts_with("38400\t")) << record;
        }
    }
}

// A silent instrument on the local COM7, the instrument behind ser2net as COM9 of the ports
// file: a scan of every port asks both, and "auto" resets the one behind the server.
TEST(Ser2netScan, EveryPortIsAlsoEveryNetworkPortAndAutoFindsTheInstrumentThere) {
    SimProcess served; // in a device folder of its own, which no run looks in
    Bench bench({"--silent"});
    Ser2netProcess ser2net(served.SlavePath(), Ser2netProcess::Mode::Rfc2217);
    bench.NameInPortsFile(ser2net.Url());

    const auto scan = RunCli({"scan"});
    EXPECT_EQ(scan.exitStatus, 0) << scan.err;
    EXPECT_TRUE(scan.out.starts_with("COM7\t" + bench.Sim().LinkPath() + "\tno instrument: "))
        << scan.out;
    EXPECT_TRUE(scan.out.ends_with("\nCOM9\t" + ser2net.Url() +
                                   "\t38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n"))
        << scan.out;

    const auto reset = RunCli(WithPort(kResetNoNo, "auto"));
    EXPECT_EQ(reset.exitStatus, 0) << reset.err;
    EXPECT_EQ(reset.out,
              "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n" +
                  std::string(msg::kSuccess) + "\n");
    EXPECT_EQ(served.Transcript(),
              Concat({Attempt("38400"),
                      Attempt("38400"),
                      Attempt("38400"),
                      {"38400\tERR?\\r\\n", "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n"}}))
        << ser2net.Log();
    EXPECT_EQ(bench.Sim().Transcript(),
              Concat({Attempt("38400"), Attempt("9600"), Attempt("38400"), Attempt("9600")}));
}

} // namespace
} // namespace pelmora
