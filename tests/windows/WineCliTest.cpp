// pelmora-cli.exe under Wine against pelmora-sim (on a COM port of the prefix, or behind
// ser2net as rfc2217://), beside the Linux pelmora-cli: for the same instrument and the same
// command, the wire must carry the same lines at the same rates, and the user must see the same
// texts and exit status.
#include "record/RecordFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WinePaths.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using test::ProgramResult;
using test::ScopedEnv;
using test::Ser2netProcess;
using test::SimProcess;
using Args = std::vector<std::string>;

// What one run of a command left behind.
struct CommandRun {
    ProgramResult result;
    std::vector<std::string> wire; // the simulator's transcript
    std::string serverLog = {};    // ser2net's, when it served the simulator
};

// The console's line ends are "\r\n"; those of the Linux terminal "\n".
std::string WithLinuxLineEnds(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// A port opened again purges its output (PurgeComm with all four flags, as a UART's driver
// is asked to). A UART has sent a line's last byte long before, but on a pseudo-terminal the
// simulator may not have read it yet, and Wine's purge throws it away: the line feed after a
// line that the client answered at once by a rate change may be missing under Wine.
std::vector<std::string> WithoutLineFeedsBeforeRateChanges(std::vector<std::string> wire) {
    const auto rate = [](const std::string &record) { return record.substr(0, record.find('\t')); };
    for (size_t i = 0; i + 1 < wire.size(); ++i) {
        if (rate(wire[i]) != rate(wire[i + 1]) && wire[i].ends_with("\\r\\n")) {
            wire[i].resize(wire[i].size() - 2);
        }
    }
    return wire;
}

class WineCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The Wine lane promises these tests: without the program they fail, never skip.
        ASSERT_TRUE(fs::exists(PELMORA_WINDOWS_CLI_PATH))
            << PELMORA_WINDOWS_CLI_PATH << " is not built (scripts/build-windows)";
    }

    // The Linux pelmora-cli on COM7 of a simulator of its own.
    static CommandRun OnLinux(const Args &simArgs, Args command) {
        SimProcess sim(simArgs, 7);
        const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        command.insert(command.begin() + 1 + (command.front() == "mem"), "COM7");
        CommandRun run{test::RunCli(command), {}};
        run.wire = sim.Transcript();
        return run;
    }

    // pelmora-cli.exe on COM5 of the Wine prefix, whose link now leads to a simulator of its
    // own.
    static CommandRun UnderWine(const Args &simArgs, Args command) {
        command.insert(command.begin() + 1 + (command.front() == "mem"), "COM5");
        return UnderWineAsGiven(simArgs, command);
    }

    // pelmora-cli.exe with the arguments as given, the port among them.
    static CommandRun UnderWineAsGiven(const Args &simArgs, const Args &command) {
        SimProcess sim(simArgs, 7);
        fs::remove(PELMORA_WINE_COM5_LINK);
        fs::create_symlink(sim.SlavePath(), PELMORA_WINE_COM5_LINK);
        return RunUnderWine(sim, command);
    }

    // A URL alone takes a free port number, and the prefix of the other tests names every
    // number (to keep Wine from mapping this machine's ports): network ports are reached from a
    // prefix of their own, whose COM ports are taken away first, in its running server and on
    // disk, so that nothing reaches a real port. False, a failure, when some stay.
    static bool NetworkPrefixWithoutComPorts() {
        const ProgramResult portless = test::RunProgram(
            PELMORA_WINE_RUN, {PELMORA_WINE_NETWORK_PREFIX, PELMORA_REMOVE_COM_PORTS_PATH});
        for (const auto &link :
             fs::directory_iterator(fs::path(PELMORA_WINE_NETWORK_PREFIX) / "dosdevices")) {
            if (link.path().filename().string().starts_with("com")) {
                fs::remove(link.path());
            }
        }
        EXPECT_EQ(portless.exitStatus, 0) << "COM ports stay in the prefix:\n" << portless.err;
        return portless.exitStatus == 0;
    }

    // pelmora-cli.exe on rfc2217://127.0.0.1:PORT, where Debian's ser2net on this side serves a
    // simulator of its own. Nothing runs when the prefix keeps a COM port.
    static CommandRun UnderWineThroughSer2net(const Args &simArgs, Args command) {
        SimProcess sim(simArgs, 7);
        const Ser2netProcess server(sim.SlavePath(), Ser2netProcess::Mode::Rfc2217);
        if (!NetworkPrefixWithoutComPorts()) {
            return {};
        }
        command.insert(command.begin() + 1 + (command.front() == "mem"), server.Url());
        CommandRun run = RunUnderWine(sim, command, PELMORA_WINE_NETWORK_PREFIX);
        run.serverLog = server.Log();
        return run;
    }

    // Runs pelmora-cli.exe in the prefix to its end, then stops the simulator for its record.
    static CommandRun RunUnderWine(SimProcess &sim, Args command,
                                   const std::string &prefix = PELMORA_WINE_PREFIX) {
        command.insert(command.begin(), {prefix, PELMORA_WINDOWS_CLI_PATH});
        CommandRun run{test::RunProgram(PELMORA_WINE_RUN, command), {}};
        run.result.out = WithLinuxLineEnds(run.result.out);
        run.result.err = WithLinuxLineEnds(run.result.err);
        run.wire = sim.Transcript();
        return run;
    }

    static void ExpectSameRun(const Args &simArgs, const Args &command, int exitStatus,
                              const std::string &error = {}) {
        const CommandRun onLinux = OnLinux(simArgs, command);
        const CommandRun underWine = UnderWine(simArgs, command);
        const std::string what =
            ::testing::PrintToString(simArgs) + " " + ::testing::PrintToString(command);
        EXPECT_EQ(onLinux.result.exitStatus, exitStatus) << what << "\n" << onLinux.result.err;
        EXPECT_EQ(underWine.result.exitStatus, exitStatus) << what << "\n" << underWine.result.err;
        EXPECT_EQ(underWine.result.out, onLinux.result.out) << what;
        EXPECT_EQ(underWine.result.err, onLinux.result.err) << what;
        EXPECT_EQ(WithoutLineFeedsBeforeRateChanges(underWine.wire),
                  WithoutLineFeedsBeforeRateChanges(onLinux.wire))
            << what;
        EXPECT_FALSE(onLinux.wire.empty()) << what;
        EXPECT_NE(underWine.result.err.find(error), std::string::npos) << what;
    }
};

TEST_F(WineCli, ResetEndsAsOnLinuxOnEveryWayOut) {
    const Args answers = {"--erase-saved=yes", "--reset-calibration=no"};
    const struct {
        Args sim;
        Args answers;
        int exitStatus;
        std::string error = {};
    } cases[] = {
        {{}, {"--erase-saved=yes", "--reset-calibration=no"}, 0},
        {{"--idn", "Orvandell,TEC-8,42,2.0"}, {"--erase-saved=no", "--reset-calibration=yes"}, 0},
        {{"--baud", "9600"}, answers, 0},
        {{"--silent"}, answers, 1},
        {{"--idn", "Acme Corp,PSU-1,7,1.0"}, answers, 1},
        {{"--chatty", "3"}, answers, 0},
        // The instrument hangs up after the reset line: the connection is lost.
        {{"--hangup-after", "5"}, answers, 1, test::user_texts::kConnectionLost},
        // Its answers to ERR? after the identity: error numbers, then silence; --strict fails.
        {{"--err-answer", "-113,\"Undefined header\""},
         answers,
         0,
         "pelmora-cli: the instrument reported an error after *RST;*RST 1;ERR?;LOCAL: "
         "-113,\"Undefined header\"\n"},
        {{"--err-answer", "201"}, {"--erase-saved=Y", "--reset-calibration=No", "--strict"}, 1},
        {{"--silent-after-idn"},
         {"--erase-saved=YES", "--reset-calibration=n", "--strict"},
         1,
         "The instrument did not answer after identifying itself"},
    };
    for (const auto &c : cases) {
        Args command = {"reset"};
        command.insert(command.end(), c.answers.begin(), c.answers.end());
        ExpectSameRun(c.sim, command, c.exitStatus, c.error);
    }
}

// pelmora-cli.exe keeps the record of a reset as the Linux pelmora-cli does: the same members
// of the same values, but for the port and the time, in a file it appends to under Wine.
TEST_F(WineCli, ARecordIsKeptAsOnLinux) {
    const std::string dir =
        fs::temp_directory_path() / ("pelmora-wine-record-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Args command = {"reset", "--erase-saved=yes", "--reset-calibration=yes"};
    for (const Args &sim : {Args{}, Args{"--silent"}}) {
        const std::string linuxFile = dir + "/linux.jsonl";
        const std::string wineFile = dir + "/wine.jsonl";
        {
            const ScopedEnv record("PELMORA_RECORD_FILE", linuxFile);
            OnLinux(sim, command);
        }
        {
            const ScopedEnv record("PELMORA_RECORD_FILE", test::OnDriveZ(wineFile));
            UnderWine(sim, command);
        }
        const RecordsRead onLinux = ReadRecords(linuxFile);
        const RecordsRead underWine = ReadRecords(wineFile);
        ASSERT_EQ(onLinux.records.size(), 1u);
        ASSERT_EQ(underWine.records.size(), 1u);
        EXPECT_EQ(underWine.records[0]["port"], "COM5");
        for (const char *member :
             {"version", "program", "rate", "identity", "maker", "model", "serial", "firmware",
              "erase_saved", "reset_calibration", "lines_sent", "outcome"}) {
            EXPECT_EQ(underWine.records[0][member], onLinux.records[0][member]) << member;
        }
        fs::remove(linuxFile);
        fs::remove(wineFile);
    }
    fs::remove_all(dir);
}

// Through Winsock to the instrument behind Debian's ser2net, the reset ends as the Linux
// pelmora-cli's on the instrument's own port: the same lines at the same rates (the change to
// 9600 on the network port included), the same texts and exit status, also when nothing answers
// and when the instrument hangs up.
TEST_F(WineCli, ResetThroughSer2netEndsAsOnTheLocalPort) {
    const Args command = {"reset", "--erase-saved=yes", "--reset-calibration=no"};
    const struct {
        Args sim;
        int exitStatus;
    } cases[] = {{{}, 0}, {{"--baud", "9600"}, 0}, {{"--silent"}, 1}, {{"--hangup-after", "5"}, 1}};
    for (const auto &c : cases) {
        const CommandRun local = OnLinux(c.sim, command);
        const CommandRun network = UnderWineThroughSer2net(c.sim, command);
        const std::string what = ::testing::PrintToString(c.sim);
        EXPECT_EQ(local.result.exitStatus, c.exitStatus) << what << "\n" << local.result.err;
        EXPECT_EQ(network.result.exitStatus, c.exitStatus)
            << what << "\n"
            << network.result.err << network.serverLog;
        EXPECT_EQ(network.result.out, local.result.out) << what;
        EXPECT_EQ(network.result.err, local.result.err) << what;
        EXPECT_EQ(network.wire, local.wire) << what << "\n" << network.serverLog;
    }
}

// A scan of every port asks the ports file's network ports, each through Winsock on its own
// worker: the instrument behind one ser2net, a silent one behind another. The prefix has no COM
// port, so these two are every port.
TEST_F(WineCli, AScanOfEveryPortAsksThePortsFilesNetworkPorts) {
    SimProcess instrument({}, 7);
    SimProcess silent({"--silent"}, 8);
    const Ser2netProcess first(instrument.SlavePath(), Ser2netProcess::Mode::Rfc2217);
    const Ser2netProcess second(silent.SlavePath(), Ser2netProcess::Mode::Rfc2217);
    ASSERT_TRUE(NetworkPrefixWithoutComPorts());
    const std::string portsFile = instrument.DeviceDir() + "/ports";
    std::ofstream(portsFile) << "COM9 " << first.Url() << "\nCOM12 " << second.Url() << "\n";
    const ScopedEnv onlyThisFile("PELMORA_PORTS_FILE", test::OnDriveZ(portsFile));
    const ProgramResult result = test::RunProgram(
        PELMORA_WINE_RUN, {PELMORA_WINE_NETWORK_PREFIX, PELMORA_WINDOWS_CLI_PATH, "scan"});
    EXPECT_EQ(result.exitStatus, 0) << result.err << first.Log() << second.Log();
    EXPECT_EQ(WithLinuxLineEnds(result.out),
              "COM9\t" + first.Url() +
                  "\t38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n"
                  "COM12\t" +
                  second.Url() +
                  "\tno instrument: At 38400 baud: nothing was heard. At 9600 baud: nothing was "
                  "heard.\n");
    EXPECT_EQ(instrument.Transcript(), test::Attempt("38400"));
    EXPECT_EQ(silent.Transcript(), test::Concat({test::Attempt("38400"), test::Attempt("9600")}));
}

// Winsock's refused connection is the Linux pelmora-cli's: the same reason and exit status.
TEST_F(WineCli, ARefusedConnectionIsSaidAsOnLinux) {
    const Args command = {"reset", "rfc2217://127.0.0.1:" + std::to_string(test::FreeTcpPort()),
                          "--erase-saved=no", "--reset-calibration=no"};
    const ProgramResult local = test::RunCli(command);
    ASSERT_TRUE(NetworkPrefixWithoutComPorts());
    Args underWine = command;
    underWine.insert(underWine.begin(), {PELMORA_WINE_NETWORK_PREFIX, PELMORA_WINDOWS_CLI_PATH});
    const ProgramResult network = test::RunProgram(PELMORA_WINE_RUN, underWine);
    EXPECT_EQ(local.exitStatus, 1) << local.err;
    EXPECT_EQ(network.exitStatus, 1) << network.err;
    EXPECT_NE(local.err.find("refused the connection"), std::string::npos) << local.err;
    EXPECT_EQ(WithLinuxLineEnds(network.err), local.err);
}

// COM5 of the prefix and a ports file's line both claim 5: the number is refused, nothing is
// opened. The help names the network ports and the ports files, in 80 columns.
TEST_F(WineCli, ANumberClaimedTwiceIsRefusedAndTheHelpNamesNetworkPorts) {
    SimProcess sim({}, 7);
    fs::remove(PELMORA_WINE_COM5_LINK);
    fs::create_symlink(sim.SlavePath(), PELMORA_WINE_COM5_LINK);
    const std::string portsFile = sim.DeviceDir() + "/ports";
    std::ofstream(portsFile) << "# the lab\nCOM5 rfc2217://127.0.0.1:4005 bench\n";
    const ScopedEnv onlyThisFile("PELMORA_PORTS_FILE", test::OnDriveZ(portsFile));
    const CommandRun refused = RunUnderWine(sim, {"identify", "COM5"});
    EXPECT_EQ(refused.result.exitStatus, 2) << refused.result.err;
    EXPECT_NE(refused.result.err.find("COM5 is claimed twice: by the local device \\\\.\\COM5 and "
                                      "by line 2 of " +
                                      test::OnDriveZ(portsFile) + " (rfc2217://127.0.0.1:4005)"),
              std::string::npos)
        << refused.result.err;
    EXPECT_TRUE(refused.wire.empty());

    const ProgramResult help = test::RunProgram(
        PELMORA_WINE_RUN, {PELMORA_WINE_PREFIX, PELMORA_WINDOWS_CLI_PATH, "--help"});
    const std::string text = WithLinuxLineEnds(help.out);
    EXPECT_EQ(help.exitStatus, 0);
    for (const char *named : {"rfc2217://HOST:PORT", "socket://HOST:PORT", "PELMORA_PORTS_FILE",
                              "%APPDATA%\\Pelmora\\ports", "%ProgramData%\\Pelmora\\ports"}) {
        EXPECT_NE(text.find(named), std::string::npos) << "names no " << named;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_F(WineCli, TakesTheDevicePathAndAsksOnlyAConsole) {
    const CommandRun byPath = UnderWineAsGiven(
        {}, {"reset", "\\\\.\\COM5", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_EQ(byPath.result.exitStatus, 0) << byPath.result.err;
    EXPECT_EQ(byPath.result.out,
              "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n" +
                  std::string(test::user_texts::kSuccess) + "\n");

    // Standard input is the null device here: a character device, but no console.
    const CommandRun unanswered = UnderWineAsGiven({}, {"reset", "COM5"});
    EXPECT_EQ(unanswered.result.exitStatus, 2);
    EXPECT_NE(unanswered.result.err.find("there is no terminal to ask on"), std::string::npos);
    EXPECT_TRUE(unanswered.wire.empty());
}

TEST_F(WineCli, MemoryReadAndWriteAsOnLinux) {
    const Args sim = {"--memory", "100=0000803F"};
    ExpectSameRun(sim, {"mem", "read", "100", "--float"}, 0);
    ExpectSameRun(sim, {"mem", "read", "96", "--block=16"}, 0);
    ExpectSameRun(sim, {"mem", "write", "200", "--short=-2", "--yes"}, 0);
    ExpectSameRun(sim, {"mem", "write", "200", "--short=65535", "--yes"}, 0, "");
    ExpectSameRun(
        {"--err-answer", "201"}, {"mem", "write", "200", "--byte=1", "--yes", "--strict"}, 1,
        "pelmora-cli: the instrument reported an error after !!WRITE 200, 1, 1;ERR?: 201");
    ExpectSameRun({"--silent-after-idn"}, {"mem", "write", "200", "--float=2.5", "--yes"}, 0,
                  "The instrument did not answer after identifying itself");
}

// Values that a float cannot hold are refused alike, with what is wrong with them.
TEST_F(WineCli, FloatsOutOfRangeAreRefusedAsOnLinux) {
    for (const char *value : {"1e-50", "-1e-50", "1e39", "inf", "1.5x"}) {
        const Args command = {"mem",  "write", "COM5", "200", std::string("--float=") + value,
                              "--yes"};
        const ProgramResult onLinux = test::RunCli(command);
        Args underWine = command;
        underWine.insert(underWine.begin(), {PELMORA_WINE_PREFIX, PELMORA_WINDOWS_CLI_PATH});
        const ProgramResult result = test::RunProgram(PELMORA_WINE_RUN, underWine);
        EXPECT_EQ(onLinux.exitStatus, 2) << value;
        EXPECT_EQ(result.exitStatus, 2) << value;
        EXPECT_EQ(WithLinuxLineEnds(result.err), onLinux.err) << value;
    }
}

// The trace names the device path once, as Windows writes it.
TEST_F(WineCli, TheTraceWritesTheDevicePathAsWindowsDoes) {
    const CommandRun run = UnderWine({}, {"identify", "--trace"});
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_NE(run.result.err.find(" ms  \\\\.\\COM5 opened at 38400 baud.\n"), std::string::npos)
        << run.result.err;
}

// A scan of the prefix's two ports at once: the instrument on COM5, a silent one on COM6. They
// are named, since Wine shows the prefix's empty COM entries as ports too (that fail to open).
TEST_F(WineCli, ScanAsksBothPortsAndFindsTheInstrument) {
    SimProcess instrument({}, 7);
    SimProcess silent({"--silent"}, 8);
    for (const auto &[link, sim] : {std::pair{PELMORA_WINE_COM5_LINK, &instrument},
                                    std::pair{PELMORA_WINE_COM6_LINK, &silent}}) {
        fs::remove(link);
        fs::create_symlink(sim->SlavePath(), link);
    }
    ProgramResult result = test::RunProgram(
        PELMORA_WINE_RUN, {PELMORA_WINE_PREFIX, PELMORA_WINDOWS_CLI_PATH, "scan", "COM6", "COM5"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The device column (\\.\COM<n>) is left to the tests of how paths are shown.
    const std::string out = WithLinuxLineEnds(result.out);
    const auto second = out.find("\nCOM6\t");
    ASSERT_NE(second, std::string::npos) << out;
    const std::string first = out.substr(0, second);
    EXPECT_TRUE(first.starts_with("COM5\t")) << out;
    EXPECT_TRUE(first.ends_with("\t38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0")) << out;
    EXPECT_TRUE(out.ends_with("\tno instrument: At 38400 baud: nothing was heard. At 9600 baud: "
                              "nothing was heard.\n"))
        << out;
    const std::vector<std::string> attempt = {"38400\t\\r\\n", "38400\tTERMINAL OFF\\r\\n",
                                              "38400\t*IDN?\\r\\n"};
    EXPECT_EQ(instrument.Transcript(), attempt);
    const std::vector<std::string> wire = WithoutLineFeedsBeforeRateChanges(silent.Transcript());
    ASSERT_EQ(wire.size(), 6u);
    EXPECT_EQ(wire.front(), attempt.front());
    EXPECT_TRUE(wire.back().starts_with("9600\t*IDN?")) << wire.back();
}

// A trace named like a device is refused before anything is opened: a serial port opened
// to see what it is may already change its lines.
TEST_F(WineCli, ATraceNamedLikeADeviceIsRefusedBeforeItIsOpened) {
    for (const char *trace : {"COM5", "NUL", "\\\\.\\COM5", "C:\\lab\\COM5"}) {
        const CommandRun run =
            UnderWineAsGiven({}, {"identify", "COM5", std::string("--trace=") + trace});
        EXPECT_EQ(run.result.exitStatus, 2) << trace;
        EXPECT_NE(run.result.err.find("': it names a device, not a file"), std::string::npos)
            << run.result.err;
        EXPECT_TRUE(run.wire.empty()) << trace;
    }
}

// Two USB adapters as SetupAPI knows them, registered in the prefix for the test: an FTDI one
// on COM5 (serial A12345, which its instance ID carries with the channel letter after it) and
// an Arduino on COM6 (serial 85736323). list gives their fields; usb:SERIAL reaches each one.
TEST_F(WineCli, UsbAdaptersAreListedAndNamedByTheirSerialNumbers) {
    SimProcess ftdi({}, 7);
    SimProcess arduino({}, 8);
    for (const auto &[link, sim] :
         {std::pair{PELMORA_WINE_COM5_LINK, &ftdi}, std::pair{PELMORA_WINE_COM6_LINK, &arduino}}) {
        fs::remove(link);
        fs::create_symlink(sim->SlavePath(), link);
    }
    const auto devices = [](const char *command) {
        const ProgramResult run = test::RunProgram(
            PELMORA_WINE_RUN, {PELMORA_WINE_PREFIX, PELMORA_USB_PORT_DEVICES_PATH, command});
        EXPECT_EQ(run.exitStatus, 0) << command << ": " << run.err;
    };
    devices("add");
    const auto cli = [](const Args &command) {
        Args args = {PELMORA_WINE_PREFIX, PELMORA_WINDOWS_CLI_PATH};
        args.insert(args.end(), command.begin(), command.end());
        ProgramResult result = test::RunProgram(PELMORA_WINE_RUN, args);
        result.out = WithLinuxLineEnds(result.out);
        result.err = WithLinuxLineEnds(result.err);
        return result;
    };

    const ProgramResult text = cli({"list"});
    EXPECT_NE(
        text.out.find("COM5\t\\\\.\\COM5\tUSB Serial Port (COM5)\tUSB 0403:6001, FTDI, serial "
                      "A12345, hardware ID FTDIBUS\\COMPORT&VID_0403&PID_6001, instance ID "
                      "FTDIBUS\\VID_0403+PID_6001+A12345A\\0000\n"),
        std::string::npos)
        << text.out;
    const ProgramResult asJson = cli({"list", "--json"});
    const nlohmann::json listed = nlohmann::json::parse(asJson.out);
    nlohmann::json arduinoUsb;
    for (const nlohmann::json &port : listed["ports"]) {
        if (port["port"] == "COM6") {
            arduinoUsb = port["usb"];
        }
    }
    EXPECT_EQ(arduinoUsb, (nlohmann::json{{"vendor_id", "2341"},
                                          {"product_id", "0043"},
                                          {"manufacturer", "Arduino LLC"},
                                          {"product", nullptr},
                                          {"serial_number", "85736323"},
                                          {"by_id", nullptr},
                                          {"hardware_id", "USB\\VID_2341&PID_0043&REV_0001"},
                                          {"instance_id", "USB\\VID_2341&PID_0043\\85736323"}}))
        << asJson.out;

    const ProgramResult toArduino = cli({"identify", "usb:85736323"});
    EXPECT_EQ(toArduino.exitStatus, 0) << toArduino.err;
    EXPECT_TRUE(ftdi.TranscriptSoFar().empty());
    const ProgramResult toFtdi = cli({"identify", "usb:a12345"});
    EXPECT_EQ(toFtdi.exitStatus, 0) << toFtdi.err;
    const ProgramResult both = cli({"identify", "usb:0403:6001"});
    EXPECT_EQ(both.exitStatus, 0) << both.err; // one FTDI adapter: its kind is enough
    const ProgramResult none = cli({"identify", "usb:B67890"});
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_NE(none.err.find("'usb:B67890' matches no USB adapter; present: COM5 (0403:6001, serial "
                            "A12345), COM6 (2341:0043, serial 85736323); nothing was opened"),
              std::string::npos)
        << none.err;
    devices("remove");
    EXPECT_EQ(ftdi.Transcript().size(), 2 * 3u);
    EXPECT_EQ(arduino.Transcript().size(), 3u);
}

} // namespace
} // namespace pelmora
