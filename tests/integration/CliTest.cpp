// pelmora-cli as a user runs it: its exit statuses, what it prints, and what reaches the wire.
#include "serial/ComPort.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

// Each test gets its own simulator, with PELMORA_DEVICE_DIR pointing at the simulator's device
// folder for as long as the fixture lives. The tests read what the instrument received through the
// simulator's transcript.
class CliAgainstSimulator : public ::testing::Test {
protected:
    // The default argument lets TEST_F build the fixture with no arguments. Subclasses pass
    // simulator options here, as CliAgainstSilentInstrument does with --silent.
    explicit CliAgainstSimulator(Args simArgs = {})
        : m_sim(std::move(simArgs)), m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()) {}

    // The transcript is read again on each call, so it covers every run made so far. A record must
    // match exactly: the baud rate, a tab, then the line with CR and LF written as the escapes \r
    // and \n.
    bool WireHas(const std::string &record) {
        const auto wire = m_sim.Transcript();
        return std::find(wire.begin(), wire.end(), record) != wire.end();
    }

    // This must be declared before m_deviceDir, because members are built in declaration order and
    // m_deviceDir's initializer calls m_sim.DeviceDir().
    SimProcess m_sim;
    ScopedEnv m_deviceDir;
};

// Every malformed command line must exit 2, print a message starting with "pelmora-cli: " and
// leave standard output empty.
TEST_F(CliAgainstSimulator, WrongUsageExitsWith2AndOpensNothing) {
    // These cover a missing or unknown command and a missing port. They cover the port numbers 0
    // and 256, a bare 0, a leading zero and a non-port path. They also cover an unknown answer
    // word, an unknown option, a second port and surplus arguments to list.
    const Args cases[] = {
        {},
        {"frobnicate"},
        {"reset"},
        {"reset", "COM0", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "COM256", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "0", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "COM07", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "/dev/null", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "COM7", "--erase-saved=maybe", "--reset-calibration=no"},
        {"reset", "COM7", "--erase-saved=no", "--reset-calibration=no", "--force"},
        {"reset", "COM7", "COM8", "--erase-saved=no", "--reset-calibration=no"},
        {"reset", "COM7", "--erase-saved=no"}, // no terminal to ask the second question on
        {"list", "extra"},
    };
    for (const Args &args : cases) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(args);
        EXPECT_NE(result.err.find("pelmora-cli: "), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // The transcript is checked once, after all thirteen runs: none of them may have sent a single
    // line.
    EXPECT_TRUE(m_sim.Transcript().empty());
}

// A pseudo-terminal as standard input with both answers already typed, so that a reset that
// asks is answered at once rather than left waiting.
class TerminalWithAnswersTyped {
public:
    // Two whole answer lines are written into the master side before the program starts reading. A
    // run that asks only one question takes the first "y" and leaves the second unread.
    TerminalWithAnswersTyped() {
        const std::string typed = "y\ny\n";
        EXPECT_EQ(::write(m_terminal.MasterFd(), typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
    }
    // This is the slave side, which RunCli receives as the terminal the program reads its answers
    // from.
    const std::string &Path() const { return m_terminal.SlavePath(); }

private:
    // Each object owns its own pseudo-terminal, so answers left over from one run cannot reach the
    // next.
    test::PseudoTerminal m_terminal;
};

// Only --reset-calibration is given, so the erase question is asked on the terminal. The typed "y"
// answers it, and the erase line must then appear on the wire.
TEST_F(CliAgainstSimulator, OnATerminalAMissingAnswerIsAsked) {
    TerminalWithAnswersTyped terminal;
    const auto result = RunCli({"reset", "COM7", "--reset-calibration=no"}, terminal.Path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(msg::kEraseSavedQuestion), std::string::npos) << result.err;
    EXPECT_TRUE(WireHas("38400\t*RST 1;ERR?;LOCAL\\r\\n"));
}

// With --json nothing is asked, even where a terminal could answer: the reset is refused before
// anything is opened.
TEST_F(CliAgainstSimulator, JsonWithoutBothAnswersIsRefusedEvenOnATerminal) {
    // Each argument set lacks at least one of the two answers. A fresh terminal with answers typed
    // is made for each set.
    for (const Args &args :
         {Args{"reset", "COM7", "--json"}, Args{"reset", "COM7", "--json", "--erase-saved=yes"},
          Args{"reset", "COM7", "--reset-calibration=no", "--json"}}) {
        // Answers for each run: a run that asks gets them, and fails here rather than waiting.
        TerminalWithAnswersTyped terminal;
        const auto result = RunCli(args, terminal.Path());
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(args) << result.err;
        EXPECT_TRUE(result.err.starts_with("pelmora-cli: with --json give --erase-saved and "
                                           "--reset-calibration: no question is asked\n"))
            << result.err;
        // Even a refusal under --json prints a JSON object on standard output, with outcome
        // usage-error as its first field.
        EXPECT_TRUE(result.out.starts_with("{\"outcome\":\"usage-error\",")) << result.out;
    }
    // None of the three refused runs may have reached the simulator.
    EXPECT_TRUE(m_sim.Transcript().empty());
}

TEST_F(CliAgainstSimulator, ResetSucceedsWithTheAnswersGiven) {
    // The lower-case port name com7 is accepted. The erase answer is yes, so the erase line must
    // be on the wire, and a success leaves standard error empty.
    const auto result = RunCli({"reset", "com7", "--erase-saved=yes", "--reset-calibration=no"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out,
              "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n" +
                  std::string(msg::kSuccess) + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(WireHas("38400\t*RST 1;ERR?;LOCAL\\r\\n"));
}

// The answers are the words that the questions take, in any capitals.
TEST_F(CliAgainstSimulator, AnswerOptionsTakeTheWordsOfTheQuestions) {
    const std::pair<const char *, bool> cases[] = {
        {"YES", true}, {"y", true}, {"Yes", true}, {"N", false}, {"No", false}, {"nO", false},
    };
    // Each yes answer adds one erase line to the transcript and each no adds none. With three yes
    // words, the count asserted below must be 3.
    int erased = 0;
    for (const auto &[word, yes] : cases) {
        // --reset-calibration=n shows that a single letter is accepted as an answer too.
        const auto result = RunCli(
            {"reset", "COM7", std::string("--erase-saved=") + word, "--reset-calibration=n"});
        EXPECT_EQ(result.exitStatus, 0) << word << ": " << result.err;
        erased += yes ? 1 : 0;
    }
    const auto wire = m_sim.Transcript();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "38400\t*RST 1;ERR?;LOCAL\\r\\n"), erased);
}

TEST_F(CliAgainstSimulator, ADevicePathStandsForItsPortAndTraceShowsTheLines) {
    // The simulator's link path is given in place of a COM name. --trace writes each line sent and
    // received to standard error, with CR and LF shown as escapes.
    const auto result = RunCli(
        {"reset", m_sim.LinkPath(), "--erase-saved=no", "--reset-calibration=no", "--trace"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.err.find("Send: *IDN?\\r\\n"), std::string::npos);
    EXPECT_NE(result.err.find("Receive: Tamrik"), std::string::npos);
    // The erase answer is no, so the erase line must not be on the wire.
    EXPECT_FALSE(WireHas("38400\t*RST 1;ERR?;LOCAL\\r\\n"));
}

TEST_F(CliAgainstSimulator, AHeldPortFailsWith1AndSaysWhy) {
    // The holder keeps COM7 open at 38400 baud for the whole run. The port is named here by the
    // bare number 7.
    CComPort holder;
    ASSERT_TRUE(holder.OpenPort(7, 38400));
    const auto result = RunCli({"reset", "7", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    // The first line of standard error must be the open-failure text exactly, and the cause must
    // follow it.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), msg::kOpenFailed);
    EXPECT_NE(result.err.find("in use by another program"), std::string::npos);
}

TEST_F(CliAgainstSimulator, ListShowsThePortWithItsDeviceAndDescription) {
    const auto result = RunCli({"list"});
    EXPECT_EQ(result.exitStatus, 0);
    // A listed port line is the COM name, a tab and the device path, then a tab and "link to "
    // followed by more text. Only the part before that separator is compared.
    EXPECT_EQ(result.out.substr(0, result.out.find("\tlink to ")), "COM7\t" + m_sim.LinkPath());
}

TEST_F(CliAgainstSimulator, OnlySerialTerminalsAreOfferedOrOpened) {
    // COM8 links to the controlling terminal and COM9 to /dev/null, so neither is a serial port.
    // The list must leave both out, and a reset on either must fail with exit status 1 without
    // touching the wire.
    std::filesystem::create_symlink("/dev/tty", m_sim.DeviceDir() + "/COM8");
    std::filesystem::create_symlink("/dev/null", m_sim.DeviceDir() + "/COM9");
    const auto list = RunCli({"list"});
    EXPECT_EQ(list.out.substr(0, 5), "COM7\t");
    EXPECT_EQ(list.out.find("COM8"), std::string::npos);
    EXPECT_EQ(list.out.find("COM9"), std::string::npos);
    for (const char *port : {"COM8", "COM9"}) {
        const auto result = RunCli({"reset", port, "--erase-saved=no", "--reset-calibration=no"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.err.find("is not a serial port (it is "), std::string::npos) << port;
    }
    EXPECT_TRUE(m_sim.Transcript().empty());
}

TEST(Cli, DevicePathsFromTheDeviceFolderAreShownEscaped) {
    SimProcess sim;
    // The folder name carries an ESC control byte. Both the list and the error message must show
    // it as the four characters \x1b and never print the raw byte.
    const std::string dir = sim.DeviceDir() + "/odd\x1b[2J";
    std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(sim.SlavePath(), dir + "/COM4");
    std::filesystem::create_symlink("/dev/null", dir + "/COM5");
    // This test has no fixture, so it sets the variable itself, to the odd folder. COM4 there is a
    // real serial link and COM5 is not.
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", dir);
    const std::string shown = sim.DeviceDir() + "/odd\\x1b[2J";
    const auto list = RunCli({"list"});
    EXPECT_EQ(list.out.substr(0, list.out.find("\tlink to ")), "COM4\t" + shown + "/COM4");
    const auto reset = RunCli({"reset", "COM5", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_NE(reset.err.find(shown + "/COM5 is not a serial port"), std::string::npos) << reset.err;
    EXPECT_EQ(reset.err.find('\x1b'), std::string::npos);
}

class CliAgainstSilentInstrument : public CliAgainstSimulator {
protected:
    // The simulator is started with --silent, so the identity query gets no reply.
    CliAgainstSilentInstrument() : CliAgainstSimulator({"--silent"}) {}
};

TEST_F(CliAgainstSilentInstrument, InstrumentNotFoundExitsWith1) {
    const auto result = RunCli({"reset", "COM7", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(std::string(msg::kNotFound) + "\n")) << result.err;
}

TEST(Cli, VersionOfEachProgram) {
    const auto cli = RunCli({"--version"});
    EXPECT_EQ(cli.exitStatus, 0);
    // Both programs must report the same version string.
    EXPECT_EQ(cli.out, "pelmora-cli 1.1.0.1\n");
    const auto sim = test::RunSim({"--version"});
    EXPECT_EQ(sim.exitStatus, 0);
    EXPECT_EQ(sim.out, "pelmora-sim 1.1.0.1\n");
}

TEST(Cli, ListWithNoPortSaysSoAndSucceeds) {
    std::string dir = ::testing::TempDir() + "pelmora-cli-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string missing = dir + "/missing";
    // The first case is an existing empty folder and the second is a path inside it that does not
    // exist. Both succeed with empty standard output; only the missing folder adds a second line
    // naming the variable's value.
    const struct {
        std::string deviceDir;
        std::string err;
    } cases[] = {
        {dir, "No serial ports found.\n"},
        {missing, "No serial ports found.\nPELMORA_DEVICE_DIR is " + missing +
                      ", a folder that does not exist.\n"},
    };
    for (const auto &c : cases) {
        // The setting is scoped to each iteration, so the second case does not see the first one's
        // folder.
        ScopedEnv deviceDir("PELMORA_DEVICE_DIR", c.deviceDir);
        const auto result = RunCli({"list"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    std::filesystem::remove(dir);
}

// The main help names the commands; each command's own help starts with its own usage line,
// wherever --help or -h stands among its arguments.
TEST(Cli, EachHelpIsItsOwn) {
    // Some expected usage prefixes end with a space, so that the comparison stops where the rest
    // of the usage line begins.
    const struct {
        Args args;
        std::string usage;
    } cases[] = {
        {{"--help"}, "Usage: pelmora-cli COMMAND [OPTIONS]\n"},
        {{"-h"}, "Usage: pelmora-cli COMMAND [OPTIONS]\n"},
        {{"list", "--help"}, "Usage: pelmora-cli list "},
        {{"identify", "--help"}, "Usage: pelmora-cli identify PORT "},
        {{"identify", "COM7", "-h"}, "Usage: pelmora-cli identify PORT "},
        {{"reset", "--help"}, "Usage: pelmora-cli reset PORT "},
        {{"reset", "COM7", "--erase-saved=yes", "--help"}, "Usage: pelmora-cli reset PORT "},
        {{"mem", "--help"}, "Usage: pelmora-cli mem read PORT ADDRESS "},
        {{"mem", "read", "COM7", "-h"}, "Usage: pelmora-cli mem read PORT ADDRESS "},
    };
    for (const auto &c : cases) {
        const auto result = RunCli(c.args);
        EXPECT_EQ(result.exitStatus, 0) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(result.out.starts_with(c.usage))
            << ::testing::PrintToString(c.args) << " printed:\n"
            << result.out.substr(0, result.out.find('\n'));
        // Only a bare --help or -h as the first argument asks for the main help. That help alone
        // must list the commands, whatever the command's own help says.
        const bool mainHelp = c.args.front().starts_with("-");
        EXPECT_EQ(result.out.find("\nCommands:\n") != std::string::npos, mainHelp)
            << ::testing::PrintToString(c.args);
    }
}

} // namespace
} // namespace pelmora
