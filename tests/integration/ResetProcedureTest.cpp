// The reset procedure against the simulated instrument: what reaches the wire, and what the
// user is told, on every way out.
#include "instrument/ResetProcedure.h"
#include "instrument/InstrumentConnection.h"
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace msg = test::user_texts;
using test::Attempt;
using test::Concat;
using test::Lines;
using test::ScopedEnv;
using test::SimProcess;
using test::WithoutRates;

// Answers the questions from a script and remembers everything it was shown.
class ScriptedUser final : public ResetUser {
public:
    // With no answers given, every question is answered No.
    explicit ScriptedUser(std::vector<bool> answers = {}) : m_answers(std::move(answers)) {}

    // Fails the test if a message arrives between BeginBusy and EndBusy.
    void ShowMessage(const std::string &text) override {
        EXPECT_EQ(busy, 0) << "a message is shown while busy";
        shown.push_back(text);
    }
    // Questions go into shown too, so shown records questions and messages interleaved. Past the
    // end of the script the answer is No, while m_asked keeps counting.
    bool AskYesNo(const std::string &question) override {
        shown.push_back(question);
        const size_t index = m_asked++;
        return index < m_answers.size() && m_answers[index];
    }
    void InstrumentFound(const std::string &identity, int baudRate) override {
        found.push_back(std::to_string(baudRate) + " " + identity);
    }
    // 0 never stops. With 1, the request is seen once the first question has returned, because
    // m_asked is then 1.
    bool StopRequested() const override { return stopAtQuestion > 0 && m_asked >= stopAtQuestion; }
    // A counter rather than a flag, so each BeginBusy needs its own EndBusy to bring it back to 0.
    void BeginBusy() override { ++busy; }
    void EndBusy() override { --busy; }

    Lines shown;
    Lines found; // "rate identity" of each InstrumentFound
    int busy = 0;
    size_t stopAtQuestion = 0; // asks to stop once this question (from 1) was answered

private:
    std::vector<bool> m_answers;
    size_t m_asked = 0;
};

// Sent after every identity found: an ERR? and then the reset line.
const Lines kResetLines = {"38400\tERR?\\r\\n", "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n"};
// Sent only when the first question, about erasing saved settings, gets Yes.
const Lines kEraseLine = {"38400\t*RST 1;ERR?;LOCAL\\r\\n"};
// Eight lines, laser channels 1 to 4 then TEC channels 1 to 4, sent only when the second question
// gets Yes.
const Lines kCalibrationLines = {
    "38400\tLAS:CHAN 1;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tLAS:CHAN 2;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tLAS:CHAN 3;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tLAS:CHAN 4;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tTEC:CHAN 1;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tTEC:CHAN 2;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tTEC:CHAN 3;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
    "38400\tTEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
};
// The questions in the order they are asked: erase first, then calibration.
const Lines kBothQuestions = {msg::kEraseSavedQuestion, msg::kResetCalibrationQuestion};

struct ResetCase {
    const char *name;
    std::vector<std::string> simArgs;
    std::vector<bool> answers;
    ResetOutcome outcome;
    Lines wire;  // the simulator's transcript
    Lines shown; // questions and messages, in order
    // When the reply is already waiting, the port is reopened at 9600 before the simulator
    // has read the last line sent at 38400, and a pseudo-terminal can't tell it the rate that
    // line went at: compare the lines alone.
    bool linesOnly = false;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const ResetCase &c, std::ostream *os) {
    *os << c.name;
}

class ResetAgainstSimulator : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetAgainstSimulator, SendsExactlyTheseLinesAndSaysThis) {
    const ResetCase &c = GetParam();
    // simArgs change how the simulated instrument behaves for this case.
    SimProcess sim(c.simArgs);
    // Points device lookup at the simulator's directory so that sim.Port() opens it.
    ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ScriptedUser user(c.answers);

    EXPECT_EQ(RunResetProcedure(port, sim.Port(), user), c.outcome);

    // Whatever the outcome, the port ends closed and every BeginBusy has been matched.
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(user.busy, 0);
    EXPECT_EQ(user.shown, c.shown);
    // Only the cases marked linesOnly drop the rate column before comparing.
    if (c.linesOnly) {
        EXPECT_EQ(WithoutRates(sim.Transcript()), WithoutRates(c.wire));
    } else {
        EXPECT_EQ(sim.Transcript(), c.wire);
    }
}

// Answers run {erase, calibration}: each Yes adds kEraseLine or kCalibrationLines after
// kResetLines. When no identity is accepted, both rates are tried and no question is asked. The
// lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Reset, ResetAgainstSimulator,
    ::testing::Values(
        ResetCase{"NoToBoth",
                  {},
                  {false, false},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"YesToEraseOnly",
                  {},
                  {true, false},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines, kEraseLine}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"YesToCalibrationOnly",
                  {},
                  {false, true},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines, kCalibrationLines}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"YesToBoth",
                  {},
                  {true, true},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines, kEraseLine, kCalibrationLines}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"SilentInstrumentAtBothRates",
                  {"--silent"},
                  {},
                  ResetOutcome::InstrumentNotFound,
                  Concat({Attempt("38400"), Attempt("9600")}),
                  {msg::kNotFound}},
        ResetCase{"InstrumentAt9600",
                  {"--baud", "9600"},
                  {false, false},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"),
                          Attempt("9600"),
                          {"9600\tERR?\\r\\n", "9600\t*RST;*RST 1;ERR?;LOCAL\\r\\n"}}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"SecondMakerIsAccepted",
                  {"--idn", "Orvandell,TC-20,1,2"},
                  {false, false},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        ResetCase{"MakerInOtherCapitalsIsRefused",
                  {"--idn", "TAMRIK Instruments"},
                  {},
                  ResetOutcome::InstrumentNotFound,
                  Concat({Attempt("38400"), Attempt("9600")}),
                  {msg::kNotFound}},
        // Nine chatty lines and the silence after them: the drain reads all ten times.
        ResetCase{"DrainEndsAtSilence",
                  {"--chatty", "9"},
                  {false, false},
                  ResetOutcome::Success,
                  Concat({Attempt("38400"), kResetLines}),
                  Concat({kBothQuestions, {msg::kSuccess}})},
        // Eleven lines outlast the ten drain reads, so the eleventh is taken as the identity.
        ResetCase{"DrainEndsAfterTenReads",
                  {"--chatty", "11"},
                  {},
                  ResetOutcome::InstrumentNotFound,
                  Concat({Attempt("38400"), Attempt("9600")}),
                  {msg::kNotFound},
                  true},
        // A blank line ends the drain; the line waiting behind it is taken as the identity.
        ResetCase{"BlankLineEndsTheDrain",
                  {"--blank-in-drain"},
                  {},
                  ResetOutcome::InstrumentNotFound,
                  Concat({Attempt("38400"), Attempt("9600")}),
                  {msg::kNotFound},
                  true},
        // The instrument hangs up after the first reset line: no question, no success.
        ResetCase{"ConnectionLostDuringTheReset",
                  {"--hangup-after", "4"},
                  {true, true},
                  ResetOutcome::ConnectionLost,
                  Concat({Attempt("38400"), {"38400\tERR?\\r\\n"}}),
                  {msg::kConnectionLost}}),
    [](const auto &info) { return info.param.name; });

TEST(ResetProcedure, NoPortSelectedTouchesNothing) {
    CComPort port;
    ScriptedUser user;
    // Port number 0 means none was chosen: the user is asked to select one and nothing is opened.
    EXPECT_EQ(RunResetProcedure(port, 0, user), ResetOutcome::NoPortSelected);
    EXPECT_EQ(user.shown, Lines{msg::kSelectPort});
    EXPECT_EQ(user.busy, 0);
    // An empty last device path shows that no open was even attempted.
    EXPECT_TRUE(port.LastDevicePath().empty());
}

TEST(ResetProcedure, APortThatCannotBeOpenedGetsNothing) {
    SimProcess sim;
    ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort holder;
    // holder keeps the simulator's port open, so the procedure's own open of that port fails.
    ASSERT_TRUE(holder.OpenPort(sim.Port(), 38400));
    CComPort port;
    ScriptedUser user;
    EXPECT_EQ(RunResetProcedure(port, sim.Port(), user), ResetOutcome::OpenFailed);
    // The neighbouring number fails in the same way, with the same message.
    EXPECT_EQ(RunResetProcedure(port, sim.Port() + 1, user), ResetOutcome::OpenFailed);
    // One kOpenFailed per attempt, with no questions.
    EXPECT_EQ(user.shown, (Lines{msg::kOpenFailed, msg::kOpenFailed}));
    EXPECT_EQ(user.busy, 0);
    holder.Close();
    // A failed open sends nothing.
    EXPECT_TRUE(sim.Transcript().empty());
}

TEST(ResetProcedure, EveryClickStartsAgainAt38400) {
    SimProcess sim({"--baud", "9600"});
    ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ScriptedUser user;
    // Both runs must succeed, and the second must not rely on the 9600 found by the first.
    ASSERT_EQ(RunResetProcedure(port, sim.Port(), user), ResetOutcome::Success);
    ASSERT_EQ(RunResetProcedure(port, sim.Port(), user), ResetOutcome::Success);
    const Lines wire = sim.Transcript();
    // Eight lines per run (a failed 38400 attempt, a 9600 attempt, then kResetLines), so wire[8]
    // is the second run's first line, sent at 38400 again.
    ASSERT_EQ(wire.size(), 16u);
    EXPECT_EQ(wire[8], "38400\t\\r\\n");
}

TEST(ResetProcedure, ReportsWhatTheConnectionPhaseHeardAtEachRate) {
    SimProcess sim({"--baud", "9600", "--chatty", "2"});
    ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ScriptedUser user;
    // Filled in when passed: what each connection attempt and each later ERR? heard.
    ResetHeard heard;
    ASSERT_EQ(RunResetProcedure(port, sim.Port(), user, &heard), ResetOutcome::Success);
    const ConnectResult &connection = heard.connection;
    EXPECT_EQ(connection.baudRate, 9600);
    ASSERT_EQ(connection.attempts.size(), 2u);
    EXPECT_EQ(connection.attempts[0].baudRate, 38400);
    EXPECT_EQ(connection.attempts[1].baudRate, 9600);
    // The two chatty lines are drained at 9600 before the identity is read.
    EXPECT_EQ(connection.attempts[1].drained, (Lines{"STATUS 1", "STATUS 2"}));
    EXPECT_EQ(connection.attempts[1].reply, "Tamrik Instruments,TLD-4020,SIM0001,1.1.0");
}

// The answers to ERR? are kept as heard, and change nothing that is sent or shown: the
// instrument's error numbers and its silence are for the front ends to report.
TEST(ResetProcedure, KeepsEveryAnswerAfterTheIdentityAndShowsTheSame) {
    // The instrument answers ERR? with an error, or says nothing after its identity; both must end
    // in Success.
    const struct {
        const char *name;
        std::vector<std::string> simArgs;
        const char *answer;
    } cases[] = {
        {"errors", {"--err-answer", "-113,\"Undefined header\""}, "-113,\"Undefined header\""},
        {"silent after its identity", {"--silent-after-idn"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.simArgs);
        ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        CComPort port;
        ScriptedUser user({true, true});
        ResetHeard heard;
        EXPECT_EQ(RunResetProcedure(port, sim.Port(), user, &heard), ResetOutcome::Success);
        EXPECT_EQ(user.shown, Concat({kBothQuestions, {msg::kSuccess}}));
        // Reported once, at the first rate tried.
        EXPECT_EQ(user.found, Lines{"38400 Tamrik Instruments,TLD-4020,SIM0001,1.1.0"});
        const Lines wire = Concat({Attempt("38400"), kResetLines, kEraseLine, kCalibrationLines});
        EXPECT_EQ(sim.Transcript(), wire);
        // Eleven entries: 2 reset lines, 1 erase line and 8 calibration lines. Unlike the
        // transcript, these hold real CR LF characters.
        ASSERT_EQ(heard.afterIdentity.size(), 11u);
        EXPECT_EQ(heard.afterIdentity[1].line, "*RST;*RST 1;ERR?;LOCAL\r\n");
        EXPECT_EQ(heard.afterIdentity[10].line,
                  "TEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n");
        // Every entry keeps the answer exactly as heard, including "" for silence.
        for (const ErrorQuery &query : heard.afterIdentity) {
            EXPECT_EQ(query.answer, c.answer) << query.line;
        }
    }
}

// A stop asked for while the first question is shown: its Yes sends nothing more, the second
// question is not asked, and no ending message is shown for the user object to contradict.
TEST(ResetProcedure, AStopSendsNothingMore) {
    SimProcess sim;
    ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ScriptedUser user({true, true});
    // The first question returns Yes, and the stop is then seen.
    user.stopAtQuestion = 1;
    ResetHeard heard;
    EXPECT_EQ(RunResetProcedure(port, sim.Port(), user, &heard), ResetOutcome::Stopped);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(user.busy, 0);
    EXPECT_EQ(user.shown, Lines{msg::kEraseSavedQuestion});
    // Only the two kResetLines, sent before the first question, were recorded.
    EXPECT_EQ(heard.afterIdentity.size(), 2u);
    // The Yes to erase sent no kEraseLine.
    EXPECT_EQ(sim.Transcript(), Concat({Attempt("38400"), kResetLines}));
}

TEST(IdentityRule, AcceptsEitherMakerAnywhereCaseSensitive) {
    // The maker's name may appear anywhere in the reply, but only in exact case and in full:
    // "tamrik" and "Tamri" fail, and so does an empty reply.
    const std::pair<const char *, bool> cases[] = {
        {"Tamrik Instruments,TLD-4020", true},
        {"Orvandell", true},
        {"model 7, by Tamrik", true},
        {"tamrik", false},
        {"Tamri", false},
        {"", false},
    };
    for (const auto &[reply, accepted] : cases) {
        EXPECT_EQ(PassesIdentityRule(reply), accepted) << reply;
    }
}

} // namespace
} // namespace pelmora
