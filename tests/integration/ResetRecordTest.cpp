// The record of a reset against the simulated instrument: every way out that tried the port
// writes exactly one record, before the person hears the outcome, with what the reset heard,
// was told and sent.
#include "instrument/ResetProcedure.h"
#include "record/KeepRecord.h"
#include "record/RecordFile.h"
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using test::ScopedEnv;
using test::SimProcess;
namespace fs = std::filesystem;

// Answers from a script; at each message, notes how many records the file held by then.
class RecordingUser final : public ResetUser {
public:
    // file is the record file that ShowMessage reads back at each message.
    RecordingUser(std::vector<bool> answers, fs::path file)
        : m_answers(std::move(answers)), m_file(std::move(file)) {}

    // Reads the whole record file at every message, so recordsAtMessages holds one count per
    // message shown. The test expects 1 each time, which shows the record was kept before anything
    // was said.
    void ShowMessage(const std::string &) override {
        recordsAtMessages.push_back(ReadRecords(m_file).records.size());
    }
    // Answers questions in the order they are asked. A question beyond the script gets no: answers
    // {true} make the second question return false.
    bool AskYesNo(const std::string &) override {
        const size_t index = m_asked++;
        return index < m_answers.size() && m_answers[index];
    }
    // Becomes true once m_asked reaches interruptAtQuestion. With interruptAtQuestion 1 it is true
    // right after the first question is asked; 0 keeps it false for good.
    bool AnswerInterrupted() const override {
        return interruptAtQuestion > 0 && m_asked >= interruptAtQuestion;
    }
    // Follows the same rule with stopAtQuestion: with 1, a stop is requested once the first
    // question has been asked, and 0 never requests one.
    bool StopRequested() const override { return stopAtQuestion > 0 && m_asked >= stopAtQuestion; }
    // No busy indication is checked, so both busy calls do nothing.
    void BeginBusy() override {}
    void EndBusy() override {}

    // One entry per ShowMessage call, in call order.
    std::vector<size_t> recordsAtMessages;
    size_t interruptAtQuestion = 0; // this question (from 1) goes unanswered
    size_t stopAtQuestion = 0;      // a stop is asked for once this question was answered

private:
    // Scripted answers, indexed by m_asked.
    std::vector<bool> m_answers;
    // Counts AskYesNo calls; both AnswerInterrupted and StopRequested compare against it.
    size_t m_asked = 0;
    fs::path m_file;
};

// One row of the table: the simulator's arguments, the user's script, and the fields its single
// record must hold. Null fields use kNull.
struct RecordCase {
    const char *name;
    std::vector<std::string> simArgs;
    std::vector<bool> answers;
    size_t interruptAtQuestion;
    size_t stopAtQuestion;
    int portOffset; // 1: a port with no device behind it
    const char *outcome;
    RecordJson rate;
    RecordJson identity;
    RecordJson serial;
    const char *eraseSaved;
    const char *resetCalibration;
    size_t linesSent; // with `linesSentAtLeast`, the least
    bool linesSentAtLeast;
};

// gtest uses this overload to print a parameter, so a failing case is shown by its name rather
// than by the bytes of the struct.
void PrintTo(const RecordCase &c, std::ostream *os) {
    *os << c.name;
}

// A JSON null for fields the reset never learned, such as the rate when nothing answered.
const RecordJson kNull = nullptr;
// The identity the simulator gives when no --idn argument changes it; cases that reach the
// instrument expect it verbatim in the record.
const char *const kIdentity = "Tamrik Instruments,TLD-4020,SIM0001,1.1.0";

// Each RecordCase runs against its own simulator, started with that case's arguments.
class ResetRecordAgainstSimulator : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ResetRecordAgainstSimulator, IsOneRecordKeptBeforeTheOutcomeIsShown) {
    const RecordCase &c = GetParam();
    SimProcess sim(c.simArgs);
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const fs::path file = fs::path(sim.DeviceDir()) / "state" / "resets.jsonl";
    // The record goes under a "state" folder inside the simulator's device folder.
    const ScopedEnv recordFile("PELMORA_RECORD_FILE", file.string());
    CComPort port;
    RecordingUser user(c.answers, file);
    user.interruptAtQuestion = c.interruptAtQuestion;
    user.stopAtQuestion = c.stopAtQuestion;
    // With portOffset 1 the number is one past the simulator's, naming a port with no device
    // behind it, so opening fails.
    const int number = sim.Port() + c.portOffset;
    // Describes the port as the record should name it: program "window", the name COM<n>, its
    // number, and its path in the device folder. The checks below compare the record's port and
    // device fields with these.
    const RecordedPort recorded{"window", "COM" + std::to_string(number), number,
                                sim.DeviceDir() + "/COM" + std::to_string(number), ""};
    int calls = 0;
    // The keep callback writes the record through KeepResetRecord, expecting nullopt, and counts
    // its calls so the test sees exactly one.
    const auto keep = [&](ResetOutcome outcome, const ResetHeard &heard) {
        ++calls;
        EXPECT_EQ(KeepResetRecord(recorded, outcome, heard), std::nullopt);
    };

    RunResetProcedure(port, number, user, nullptr, keep);

    // Every way out in the table must call keep once and only once.
    EXPECT_EQ(calls, 1);
    // A count above 1 would mean more than one record was kept; a count of 0 would mean a message
    // came first.
    for (const size_t records : user.recordsAtMessages) {
        EXPECT_EQ(records, 1u) << "a message was shown before the record was kept";
    }
    const RecordsRead read = ReadRecords(file);
    ASSERT_EQ(read.records.size(), 1u);
    // The file holds only what KeepResetRecord wrote, so no line may be damaged.
    EXPECT_TRUE(read.damagedLines.empty());
    const RecordJson &record = read.records.front();
    EXPECT_EQ(record["outcome"], c.outcome);
    EXPECT_EQ(record["program"], "window");
    EXPECT_EQ(record["port"], recorded.named);
    EXPECT_EQ(record["device"], recorded.device);
    EXPECT_EQ(record["rate"], c.rate);
    EXPECT_EQ(record["identity"], c.identity);
    EXPECT_EQ(record["serial"], c.serial);
    EXPECT_EQ(record["erase_saved"], c.eraseSaved);
    EXPECT_EQ(record["reset_calibration"], c.resetCalibration);
    // In LinkLost the simulator hangs up partway through, so only a lower bound on the lines sent
    // is checked.
    if (c.linesSentAtLeast) {
        EXPECT_GE(record["lines_sent"].size(), c.linesSent);
    } else {
        EXPECT_EQ(record["lines_sent"].size(), c.linesSent);
    }
    // Only non-emptiness is checked, because the values depend on the machine running the test.
    EXPECT_FALSE(record["user"].get<std::string>().empty());
    EXPECT_FALSE(record["host"].get<std::string>().empty());
}

// Fields follow RecordCase order. ResetWithBoth answers yes twice and sends 11 lines,
// ResetWithNeither sends 2. AtTheSecondRate finds the instrument at 9600. WrongIdentity records
// the foreign identity and its fourth field, A1, as serial. Stopped records erase yes but
// calibration not-asked. The last lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(EveryOutcome, ResetRecordAgainstSimulator,
                         ::testing::Values(RecordCase{"ResetWithBoth",
                                                      {},
                                                      {true, true},
                                                      0,
                                                      0,
                                                      0,
                                                      "reset",
                                                      38400,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "yes",
                                                      "yes",
                                                      11,
                                                      false},
                                           RecordCase{"ResetWithNeither",
                                                      {},
                                                      {false, false},
                                                      0,
                                                      0,
                                                      0,
                                                      "reset",
                                                      38400,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "no",
                                                      "no",
                                                      2,
                                                      false},
                                           RecordCase{"AtTheSecondRate",
                                                      {"--baud", "9600", "--wrong-rate", "silent"},
                                                      {false, true},
                                                      0,
                                                      0,
                                                      0,
                                                      "reset",
                                                      9600,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "no",
                                                      "yes",
                                                      10,
                                                      false},
                                           RecordCase{"Silent",
                                                      {"--silent"},
                                                      {},
                                                      0,
                                                      0,
                                                      0,
                                                      "not-found",
                                                      kNull,
                                                      kNull,
                                                      kNull,
                                                      "not-asked",
                                                      "not-asked",
                                                      0,
                                                      false},
                                           RecordCase{"WrongIdentity",
                                                      {"--idn", "Acme,X100,A1,2.0"},
                                                      {},
                                                      0,
                                                      0,
                                                      0,
                                                      "not-found",
                                                      kNull,
                                                      "Acme,X100,A1,2.0",
                                                      "A1",
                                                      "not-asked",
                                                      "not-asked",
                                                      0,
                                                      false},
                                           RecordCase{"NoDevice",
                                                      {},
                                                      {},
                                                      0,
                                                      0,
                                                      1,
                                                      "open-failed",
                                                      kNull,
                                                      kNull,
                                                      kNull,
                                                      "not-asked",
                                                      "not-asked",
                                                      0,
                                                      false},
                                           RecordCase{"LinkLost",
                                                      {"--hangup-after", "4"},
                                                      {true, true},
                                                      0,
                                                      0,
                                                      0,
                                                      "connection-lost",
                                                      38400,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "not-asked",
                                                      "not-asked",
                                                      1,
                                                      true},
                                           RecordCase{"AnswerInterrupted",
                                                      {},
                                                      {true},
                                                      1,
                                                      0,
                                                      0,
                                                      "answer-interrupted",
                                                      38400,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "not-asked",
                                                      "not-asked",
                                                      2,
                                                      false},
                                           RecordCase{"Stopped",
                                                      {},
                                                      {true, true},
                                                      0,
                                                      1,
                                                      0,
                                                      "interrupted",
                                                      38400,
                                                      kIdentity,
                                                      "SIM0001",
                                                      "yes",
                                                      "not-asked",
                                                      2,
                                                      false}),
                         [](const auto &info) { return std::string(info.param.name); });

// No port chosen: nothing was tried, so nothing is recorded.
TEST(ResetRecord, IsNotKeptWhenNoPortWasChosen) {
    CComPort port;
    RecordingUser user({}, "/nonexistent");
    int calls = 0;
    // Port number 0 means no port was chosen. The callback only counts, so any call at all would
    // show in calls.
    RunResetProcedure(port, 0, user, nullptr,
                      [&calls](ResetOutcome, const ResetHeard &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace pelmora
