// pelmora-cli identify, and what the commands say they heard when no instrument answers.
#include "tests/support/OutputLines.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora {
namespace {

using test::Attempt;
using test::Concat;
using test::Lines;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

// The identity the simulator answers with when it is given no --idn, as the first case's expected
// output shows.
const std::string kIdentity = "Tamrik Instruments,TLD-4020,SIM0001,1.1.0";

// A simulated instrument on COM7, and PELMORA_DEVICE_DIR pointing at it.
struct Bench {
    // The simulator starts before the variable is set, since members are built in declaration
    // order; they are destroyed in reverse, so the variable goes first and the simulator last.
    explicit Bench(Args simArgs)
        : sim(std::move(simArgs)), dir("PELMORA_DEVICE_DIR", sim.DeviceDir()) {}
    SimProcess sim;
    ScopedEnv dir;
};

// Each case runs against a new simulator. The transcript shows the rates in the order tried: 38400
// alone when it answers, and 9600 after it otherwise. An unknown identity still prints what 38400
// heard, with its tab written as \t, but exits with 1 after both rates were tried.
TEST(IdentifyCli, PrintsTheRateAndIdentityAndSendsOnlyTheConnectionPhase) {
    const struct {
        Args sim;
        int exitStatus;
        std::string out;
        Lines wire;
    } cases[] = {
        {{}, 0, "38400 baud: " + kIdentity + "\n", Attempt("38400")},
        {{"--baud", "9600"},
         0,
         "9600 baud: " + kIdentity + "\n",
         Concat({Attempt("38400"), Attempt("9600")})},
        {{"--idn", "Acme\tMeter"},
         1,
         "38400 baud: Acme\\tMeter\n",
         Concat({Attempt("38400"), Attempt("9600")})},
    };
    for (const auto &c : cases) {
        Bench bench(c.sim);
        const auto result = RunCli({"identify", "COM7"});
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(bench.sim.Transcript(), c.wire);
    }
}

// The fixed text, then a line for each rate: silence, bytes of a wrong rate, a wrong identity.
TEST(IdentifyCli, NotFoundSaysWhatWasHeardAtEachRate) {
    // Only this start of the text is looked for, because what follows it varies with the bytes
    // heard.
    const std::string garbled = "bytes that are not text (\\x";
    const struct {
        Args sim;
        Lines heard; // each line begins so
    } cases[] = {
        {{"--silent"}, {"At 38400 baud: nothing was heard.", "At 9600 baud: nothing was heard."}},
        {{"--baud", "9600", "--idn", "Acme\tMeter"},
         {"At 38400 baud: ",
          "At 9600 baud: \"Acme\\tMeter\", not a Tamrik or Orvandell instrument."}},
        {{"--idn", "Acme"},
         {"At 38400 baud: \"Acme\", not a Tamrik or Orvandell instrument.", "At 9600 baud: "}},
    };
    // Each of these commands must find the instrument first, so each fails in the same way: exit 1
    // and the same three lines on stderr.
    const Args commands[] = {
        {"reset", "COM7", "--erase-saved=no", "--reset-calibration=no"},
        {"mem", "read", "COM7", "100", "--byte"},
        {"identify", "COM7"},
    };
    for (const auto &c : cases) {
        Bench bench(c.sim);
        for (const Args &command : commands) {
            const auto result = RunCli(command);
            const Lines err = test::OutputLines(result.err);
            EXPECT_EQ(result.exitStatus, 1);
            ASSERT_EQ(err.size(), 3u) << result.err;
            EXPECT_EQ(err[0], test::user_texts::kNotFound);
            for (size_t rate = 0; rate < 2; ++rate) {
                const std::string &line = err[rate + 1];
                EXPECT_TRUE(line.starts_with(c.heard[rate])) << line;
                // The rate without the instrument's identity answered garbled bytes.
                if (c.heard[rate].ends_with(": ")) {
                    // In the second case the instrument answers only at 9600, so 38400 hears
                    // garbled bytes. In the third it answers at 38400, so the 9600 line holds
                    // them.
                    EXPECT_NE(line.find(garbled), std::string::npos) << line;
                }
            }
        }
    }
}

} // namespace
} // namespace pelmora
