// pelmora-cli mem as a user runs it against the simulated instrument.
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora {
namespace {

using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The connection phase as the simulator records it, when the instrument answers at 38400.
const Lines kConnection = {"38400\t\\r\\n", "38400\tTERMINAL OFF\\r\\n", "38400\t*IDN?\\r\\n"};

// first is taken by value and appended to, so kConnection can be passed without changing it.
// Chaining calls builds the transcript of several runs in a row.
Lines After(Lines first, const Lines &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Each test gets its own simulator, with PELMORA_DEVICE_DIR pointing at it for the test's life.
// The default puts the bytes 00 00 80 3F at address 100, which the reads below show as the float
// 1, 0x3F800000.
class MemCli : public ::testing::Test {
protected:
    // Derived fixtures pass other simulator arguments through this constructor; MemCli itself uses
    // the default.
    explicit MemCli(Args simArgs = {"--memory", "100=0000803F"})
        : m_sim(std::move(simArgs)), m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()) {}

    SimProcess m_sim;
    ScopedEnv m_deviceDir;
};

TEST_F(MemCli, WrongUsageAndAWriteWithoutYesExitWith2AndOpenNothing) {
    // Each case is refused before any port is opened: a missing, doubled or valueless size option,
    // a write without --yes, a block of 0 or 65537 bytes, a value outside its size's range such as
    // --byte=256, and an address written as 1e3 or beyond 2147483647.
    const Args cases[] = {
        {"mem"},
        {"mem", "peek", "COM7", "100", "--byte"},
        {"mem", "read", "COM7", "--byte"},
        {"mem", "read", "COM7", "100"},
        {"mem", "read", "COM7", "100", "--byte", "--short"},
        {"mem", "read", "COM7", "100", "--float=1"},
        {"mem", "read", "COM7", "100", "--block"},
        {"mem", "read", "COM7", "100", "--block=0"},
        {"mem", "read", "COM7", "100", "--block=65537"},
        {"mem", "read", "COM7", "1e3", "--byte"},
        {"mem", "read", "COM7", "2147483648", "--byte"},
        {"mem", "read", "COM0", "100", "--byte"},
        {"mem", "read", "COM7", "100", "--byte", "--force"},
        {"mem", "write", "COM7", "100", "--float=1"},
        {"mem", "write", "COM7", "100", "--float", "--yes"},
        {"mem", "write", "COM7", "100", "--float=nan", "--yes"},
        {"mem", "write", "COM7", "100", "--float=1x", "--yes"},
        {"mem", "write", "COM7", "100", "--short=65536", "--yes"},
        {"mem", "write", "COM7", "100", "--short=-32769", "--yes"},
        {"mem", "write", "COM7", "100", "--byte=256", "--yes"},
        {"mem", "write", "COM7", "100", "--byte=-1", "--yes"},
        {"mem", "write", "COM7", "100", "--block=4", "--yes"},
        // Ranges that run past the highest address, 2147483647.
        {"mem", "read", "COM7", "2147483647", "--float"},
        {"mem", "read", "COM7", "2147483647", "--short"},
        {"mem", "read", "COM7", "2147483600", "--block=100"},
        {"mem", "read", "COM7", "0x7FFFFFC1", "--block=64"},
        {"mem", "write", "COM7", "2147483646", "--float=1", "--yes"},
        {"mem", "write", "COM7", "2147483647", "--short=1", "--yes"},
        {"mem", "read", "COM7", "100", "--byte", "--strict"},
    };
    // The loop checks every case for exit 2, a "pelmora-cli: " message and an empty stdout.
    for (const Args &args : cases) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(args);
        EXPECT_NE(result.err.find("pelmora-cli: "), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // The transcript is checked once, after all cases, so any case that had opened the port and
    // sent a line would show here.
    EXPECT_EQ(m_sim.Transcript(), Lines{});
}

// A float that is out of range is refused with what is wrong with it: too close to 0 is not
// "not a finite number".
TEST_F(MemCli, AFloatOutOfRangeSaysWhichWay) {
    // Each value gets its own first line: a value that is too small, one that is too large, one
    // that is not finite, and one that is not a number at all.
    const struct {
        const char *value;
        const char *said;
    } cases[] = {
        {"1e-50", "pelmora-cli: --float=1e-50 is too close to 0 for a float: the smallest is about "
                  "1.4e-45 (give 0 to write 0)"},
        {"-1e-50", "pelmora-cli: --float=-1e-50 is too close to 0 for a float: the smallest is "
                   "about 1.4e-45 (give 0 to write 0)"},
        {"1e39",
         "pelmora-cli: --float=1e39 is too large for a float: the largest is about 3.4e+38"},
        {"inf", "pelmora-cli: --float takes a finite number, such as 1.5 or -2e-3"},
        {"1.5x", "pelmora-cli: --float takes a number, such as 1.5 or -2e-3"},
    };
    for (const auto &c : cases) {
        const auto result =
            RunCli({"mem", "write", "COM7", "100", std::string("--float=") + c.value, "--yes"});
        EXPECT_EQ(result.exitStatus, 2) << c.value;
        // Only the text up to the first newline is compared; later lines of stderr are not
        // checked.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.said);
    }
    // The smallest float itself is written, as the nearest float to what was given.
    const auto smallest = RunCli({"mem", "write", "COM7", "100", "--float=1.4e-45", "--yes"});
    EXPECT_EQ(smallest.exitStatus, 0) << smallest.err;
    EXPECT_EQ(smallest.out, "Wrote 1.40129846e-45 (0x00000001) at 100.\n");
}

// A 2-byte value is reported as it was given, whatever its sign as a short.
TEST_F(MemCli, AShortWriteSaysTheValueAsGiven) {
    // Both the unsigned and the signed 16-bit forms are accepted. 65535, 0xFFFF and -1 all store
    // 0xFFFF, and 32768 stores 0x8000, yet each is reported as typed.
    const std::pair<const char *, const char *> cases[] = {
        {"65535", "Wrote 65535 (0xFFFF) at 10.\n"},
        {"0xFFFF", "Wrote 65535 (0xFFFF) at 10.\n"},
        {"-1", "Wrote -1 (0xFFFF) at 10.\n"},
        {"32768", "Wrote 32768 (0x8000) at 10.\n"},
    };
    for (const auto &[value, said] : cases) {
        const auto result =
            RunCli({"mem", "write", "COM7", "10", std::string("--short=") + value, "--yes"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, said);
    }
}

TEST_F(MemCli, ARangePastTheHighestAddressSaysSo) {
    // Four bytes from 2147483646 take addresses up to 2147483649, two past 2147483647, so the
    // range check refuses the write with exit 2.
    const auto result = RunCli({"mem", "write", "COM7", "2147483646", "--float=1", "--yes"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
              "pelmora-cli: the 4 bytes from address 2147483646 go past the highest address, "
              "2147483647");
}

TEST_F(MemCli, ReadsAfterFindingTheInstrument) {
    // In the second case, "7" names COM7 and 0x66 is 102; the short there is 80 3F, low byte
    // first, so 0x3F80 = 16256, and --last-field-zero sends 0 as the last field. Outside the
    // --memory bytes, the simulator's cells hold the low byte of their address: -1 and 2147483647
    // both read 0xFF, and the block continues 68 69 … from 104.
    const struct {
        Args args;
        const char *out;
        const char *line;
    } cases[] = {
        {{"mem", "read", "COM7", "100", "--float"}, "1 (0x3F800000)\n", "!!READ 100, 4, 1"},
        {{"mem", "read", "7", "0x66", "--short", "--last-field-zero"},
         "16256 (0x3F80)\n",
         "!!READ 102, 2, 0"},
        {{"mem", "read", "COM7", "-1", "--byte"}, "255 (0xFF)\n", "!!READ -1, 1, 1"},
        {{"mem", "read", "COM7", "2147483647", "--byte"},
         "255 (0xFF)\n",
         "!!READ 2147483647, 1, 1"},
        {{"mem", "read", "COM7", "100", "--block=18"},
         "        100  00 00 80 3F 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73  |...?hijklmnopqrs|\n"
         "        116  74 75                                            |tu|\n",
         "!!READ 100, 18, 1"},
    };
    for (const auto &c : cases) {
        const auto result = RunCli(c.args);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    Lines wire;
    for (const auto &c : cases) {
        // Each RunCli is a new program that connects anew, so every run adds the three-line
        // connection phase before its one read line.
        wire = After(wire, After(kConnection, {"38400\t" + std::string(c.line) + "\\r"}));
    }
    EXPECT_EQ(m_sim.Transcript(), wire);
}

TEST_F(MemCli, WritesLowByteFirstWithYes) {
    const auto result =
        RunCli({"mem", "write", "COM7", "10", "--short=258", "--yes", "--last-field-zero"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote 258 (0x0102) at 10.\n");
    // 258 is 0x0102. The low byte 0x02 goes to address 10 first and 0x01 to 11, each in its own
    // write line ending in ;ERR?.
    EXPECT_EQ(m_sim.Transcript(), After(kConnection, {"38400\t!!WRITE 10, 2, 0;ERR?\\r",
                                                      "38400\t!!WRITE 11, 1, 0;ERR?\\r"}));
}

class MemCliSpoiled : public MemCli {
protected:
    // The identity lets the connection succeed, and the first read answer has one hex digit too
    // few, so only the read fails.
    MemCliSpoiled() : MemCli({"--wrong-read-length", "1:-1", "--idn", "Orvandell X"}) {}
};

TEST_F(MemCliSpoiled, AReadWithoutAValidAnswerExitsWith1) {
    const auto result = RunCli({"mem", "read", "COM7", "100", "--float"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pelmora-cli: the instrument gave no valid answer to the read\n");
}

// The instrument hangs up on the second chunk of a block read, or on a float read: the read
// says that the connection was lost, sends no more chunks, and so does its JSON.
TEST(MemCliHangUp, AReadOnALostLinkSaysTheConnectionWasLost) {
    const struct {
        Args read;
        std::string hangUpAfter; // lines received: the connection phase is 3
    } cases[] = {
        {{"mem", "read", "COM7", "0", "--block=256"}, "5"},
        {{"mem", "read", "COM7", "100", "--float"}, "4"},
    };
    for (const auto &c : cases) {
        // Each read runs twice, plain and with --json, each against its own simulator.
        for (const bool json : {false, true}) {
            SimProcess sim({"--hangup-after", c.hangUpAfter});
            const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
            Args args = c.read;
            if (json) {
                args.push_back("--json");
            }
            const auto result = RunCli(args);
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err,
                      "pelmora-cli: the connection to the instrument was lost during the read\n");
            if (json) {
                EXPECT_NE(result.out.find("\"outcome\":\"connection-lost\""), std::string::npos)
                    << result.out;
            }
            // A 256-byte block needs four 64-byte chunks. A transcript exactly as long as the
            // hang-up count shows that chunks 3 and 4 were never asked for.
            EXPECT_EQ(sim.Transcript().size(), std::stoul(c.hangUpAfter)) << "no more chunks";
        }
    }
}

class MemCliNoInstrument : public MemCli {
protected:
    // An identity the program does not accept, so the connection phase fails before any memory
    // line.
    MemCliNoInstrument() : MemCli({"--idn", "Acme Multimeter"}) {}
};

TEST_F(MemCliNoInstrument, ExitsWith1AndTouchesNoMemory) {
    const auto result = RunCli({"mem", "write", "COM7", "100", "--byte=1", "--yes"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Could not connect to the instrument"), std::string::npos);
    // Every memory read and write line begins with "!!". No such record shows that the write never
    // went out, even with --yes.
    for (const std::string &record : m_sim.Transcript()) {
        EXPECT_EQ(record.find("!!"), std::string::npos) << record;
    }
}

} // namespace
} // namespace pelmora
