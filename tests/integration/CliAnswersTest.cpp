// What pelmora-cli says of the instrument's answers after it identified itself: the error
// numbers it answered ERR? with, its silence, and --strict, for reset and mem write alike; and
// which instrument it found, said before the reset is sent.
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using nlohmann::json;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

// The first line on standard output when the port is found. The identity is the one the simulator
// answers with when it is given no --idn.
const std::string kFound =
    "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n";
// The same text goes to standard error for reset and for mem write whenever the simulator stops
// answering after its identity.
const std::string kSilence = "The instrument did not answer after identifying itself: none of "
                             "the lines sent since got an answer; check that it is still "
                             "connected.\n";
// Answering both of reset's questions on the command line keeps the run from asking anything. COM7
// is the port name under which the simulator's device is listed.
const Args kReset = {"reset", "COM7", "--erase-saved=no", "--reset-calibration=no"};
// Writes byte 7 at address 10, which the plain output reports as "Wrote 7 (0x07) at 10."
const Args kWrite = {"mem", "write", "COM7", "10", "--byte=7", "--yes"};

// The arguments are taken by value, so the shared kReset and kWrite stay as they are. For example,
// With(kReset, {"--strict"}) gives those four words followed by --strict.
Args With(Args args, const std::vector<std::string> &more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct AnswersCase {
    const char *name;
    Args simArgs;
    Args command;
    std::string out;      // without --json
    std::string err;      // without --json, and the same with it
    const char *status;   // of every answer in JSON
    bool silent;          // JSON's "silent_after_identity"
    int strictExitStatus; // exit status with --strict; without it, 0
};

// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const AnswersCase &c, std::ostream *os) {
    *os << c.name;
}

class CliAnswers : public ::testing::TestWithParam<AnswersCase> {};

// Each case runs the same command three times: plain, with --strict, and with --json plus
// --strict. Instrument errors and silence never change the exit status without --strict, and
// standard output and error stay the same text in all three runs.
TEST_P(CliAnswers, AreReportedAndFailOnlyWithStrict) {
    const AnswersCase &c = GetParam();
    SimProcess sim(c.simArgs);
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());

    const auto text = RunCli(c.command);
    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_EQ(text.out, c.out);
    EXPECT_EQ(text.err, c.err);

    const auto strict = RunCli(With(c.command, {"--strict"}));
    EXPECT_EQ(strict.exitStatus, c.strictExitStatus);
    EXPECT_EQ(strict.out, c.out);
    EXPECT_EQ(strict.err, c.err);

    // With --json, standard error must still equal the plain run's, while standard output must be
    // one parseable object.
    const auto object = RunCli(With(c.command, {"--json", "--strict"}));
    EXPECT_EQ(object.exitStatus, c.strictExitStatus);
    EXPECT_EQ(object.err, c.err);
    const json parsed = json::parse(object.out);
    EXPECT_EQ(parsed["silent_after_identity"], c.silent);
    // Asserted rather than expected, so the loop below cannot pass vacuously on an empty list of
    // answers.
    ASSERT_FALSE(parsed["answers"].empty());
    for (const json &answer : parsed["answers"]) {
        EXPECT_EQ(answer["status"], c.status) << answer;
        // A line that got no answer carries JSON null, and this happens only in the silent cases.
        EXPECT_EQ(answer["answer"].is_null(), c.silent) << answer;
    }
}

// Each case's name becomes part of the test name, so it must stay a valid identifier with no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliAnswers,
    ::testing::Values(
        AnswersCase{
            "ResetNoError", {}, kReset, kFound + msg::kSuccess + "\n", "", "no-error", false, 0},
        AnswersCase{"ResetNoErrorWithItsText",
                    {"--err-answer", "0,\"No error\""},
                    kReset,
                    kFound + msg::kSuccess + "\n",
                    "",
                    "no-error",
                    false,
                    0},
        AnswersCase{"ResetErrors",
                    {"--err-answer", "-113,\"Undefined header\""},
                    kReset,
                    kFound + msg::kSuccess + "\n",
                    "pelmora-cli: the instrument reported an error after ERR?: "
                    "-113,\"Undefined header\"\n"
                    "pelmora-cli: the instrument reported an error after "
                    "*RST;*RST 1;ERR?;LOCAL: -113,\"Undefined header\"\n",
                    "error",
                    false,
                    1},
        AnswersCase{"ResetSilentAfterIdentity",
                    {"--silent-after-idn"},
                    kReset,
                    kFound + msg::kSuccess + "\n",
                    kSilence,
                    "none",
                    true,
                    1},
        AnswersCase{"WriteError",
                    {"--err-answer", "201"},
                    kWrite,
                    "Wrote 7 (0x07) at 10.\n",
                    "pelmora-cli: the instrument reported an error after !!WRITE 10, 7, 1;ERR?: "
                    "201\n",
                    "error",
                    false,
                    1},
        AnswersCase{"WriteSilentAfterIdentity",
                    {"--silent-after-idn"},
                    kWrite,
                    "Wrote 7 (0x07) at 10.\n",
                    kSilence,
                    "none",
                    true,
                    1}),
    [](const auto &info) { return info.param.name; });

// With --erase-saved=yes the reset sends three lines, and each one gets the same error back. The
// exit status stays 0 because --strict is not given. Each line is kept as sent, including its
// \r\n, and the tab in the answer arrives JSON-escaped as \t.
TEST(CliAnswersJson, CarryEachLineAndItsAnswerAsHeard) {
    SimProcess sim({"--err-answer", "-113,\"Undefined\theader\""});
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const auto result =
        RunCli({"reset", "COM7", "--erase-saved=yes", "--reset-calibration=no", "--json"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const json parsed = json::parse(result.out);
    EXPECT_EQ(parsed["outcome"], "reset");
    EXPECT_EQ(parsed["answers"], json::parse(R"([
        {"line": "ERR?\r\n", "answer": "-113,\"Undefined\\theader\"", "status": "error",
         "error": "-113"},
        {"line": "*RST;*RST 1;ERR?;LOCAL\r\n", "answer": "-113,\"Undefined\\theader\"",
         "status": "error", "error": "-113"},
        {"line": "*RST 1;ERR?;LOCAL\r\n", "answer": "-113,\"Undefined\\theader\"",
         "status": "error", "error": "-113"}])"));
}

// The found line names the instrument before the reset, its bytes escaped as the trace does;
// --json keeps standard output to its one object.
TEST(CliFoundInstrument, IsNamedBeforeTheResetEscapedAndNotInJson) {
    // The identity holds an escape byte and a backslash. The found line should show them as \x1b
    // and as a doubled backslash, never raw.
    SimProcess sim({"--idn", "Tamrik\x1b[2J\\ X"});
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const auto text = RunCli(kReset);
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, "Found the instrument at 38400 baud: Tamrik\\x1b[2J\\\\ X\n" +
                            std::string(msg::kSuccess) + "\n");
    const auto object = RunCli(With(kReset, {"--json"}));
    EXPECT_EQ(object.exitStatus, 0) << object.err;
    // With --json, the found line must not reach standard output, so that it parses as a single
    // object.
    EXPECT_EQ(object.out.find("Found"), std::string::npos);
    EXPECT_TRUE(json::parse(object.out).is_object());
}

} // namespace
} // namespace pelmora
