// pelmora-cli's record of its resets: one record a reset, read back by history; a record that
// cannot be written (a full disk, something that is not a file) changes nothing of the reset's
// report but one sentence after it, and the exit status only with --record-required.
#include "tests/support/OutputLines.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
namespace msg = test::user_texts;
using nlohmann::json;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

const std::string kFound =
    "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n";
// The whole standard output of a successful reset: the found line, then the success text, each
// ending in a newline. Tests compare stdout with it exactly, so any extra line there, such as a
// record error, would fail them.
const std::string kSuccessOut = kFound + msg::kSuccess + "\n";
// Both questions are answered on the command line, so the reset needs no terminal. Erase-saved is
// yes and calibration is no, which the first record's erase_saved and reset_calibration fields
// check.
const Args kReset = {"reset", "COM7", "--erase-saved=yes", "--reset-calibration=no"};

// Takes args by value so a constant such as kReset stays unchanged, and returns the copy with more
// appended at the end. For example, With(kReset, {"--no-record"}) gives five arguments.
Args With(Args args, const Args &more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Three resets run but only two are recorded. The one on port 8 fails with exit 1 and is still
// recorded as open-failed; the one with --no-record leaves no record. So history --json yields two
// lines, the COM7 reset first.
TEST(ResetRecordCli, EachResetIsRecordedAndHistoryReadsThemBack) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const fs::path file = fs::path(sim.DeviceDir()) / "record" / "resets.jsonl";
    // Pointing PELMORA_RECORD_FILE under the simulator's device folder keeps this test's records
    // apart from any other.
    const ScopedEnv recordFile("PELMORA_RECORD_FILE", file.string());

    EXPECT_EQ(RunCli({"history"}).out, ""); // no record yet
    EXPECT_EQ(RunCli(kReset).exitStatus, 0);
    // Port 8 has no simulator behind it, so opening fails, yet the attempt still leaves a record.
    EXPECT_EQ(RunCli({"reset", "8", "--erase-saved=no", "--reset-calibration=no"}).exitStatus, 1);
    EXPECT_EQ(RunCli(With(kReset, {"--no-record"})).exitStatus, 0);

    const auto jsonLines = RunCli({"history", "--json"});
    EXPECT_EQ(jsonLines.exitStatus, 0);
    const std::vector<std::string> lines = test::OutputLines(jsonLines.out);
    ASSERT_EQ(lines.size(), 2u);
    const json first = json::parse(lines[0]);
    EXPECT_EQ(first["program"], "cli");
    EXPECT_EQ(first["port"], "COM7");
    EXPECT_EQ(first["serial"], "SIM0001");
    EXPECT_EQ(first["erase_saved"], "yes");
    EXPECT_EQ(first["reset_calibration"], "no");
    // lines_sent holds one entry per line written to the instrument; three for a reset that erases
    // saved configurations and keeps calibration.
    EXPECT_EQ(first["lines_sent"].size(), 3u);
    EXPECT_EQ(first["outcome"], "reset");
    const json second = json::parse(lines[1]);
    EXPECT_EQ(second["port"], "8");
    EXPECT_EQ(second["outcome"], "open-failed");

    const auto table = RunCli({"history"});
    const std::vector<std::string> rows = test::OutputLines(table.out);
    // The two records are rows[1] and rows[2]; rows[0] comes before them, so the table has one
    // more line than there are records.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[1].find("COM7  SIM0001  factory defaults, saved configurations  reset"),
              std::string::npos)
        << rows[1];
    EXPECT_NE(rows[2].find("open-failed"), std::string::npos) << rows[2];

    // A damaged line is named and skipped; the records around it are still read.
    std::ofstream(file, std::ios::app) << "{\"cut off\n";
    EXPECT_EQ(RunCli(kReset).exitStatus, 0);
    const auto withDamage = RunCli({"history", "SIM0001"});
    EXPECT_EQ(withDamage.exitStatus, 0);
    EXPECT_EQ(test::OutputLines(withDamage.out).size(), 3u);
    EXPECT_EQ(withDamage.err, "pelmora-cli: " + file.string() + ":3: a damaged line, skipped\n");

    // A since value in the future leaves no output at all. Filtering by COM8 from an early date
    // leaves two lines: the first row and one record.
    EXPECT_EQ(RunCli({"history", "--since=2999-01-01"}).out, "");
    EXPECT_EQ(test::OutputLines(RunCli({"history", "--since=2000-01-01T00:00", "COM8"}).out).size(),
              2u);
    // A since value that is not a date is a usage error, exit status 2.
    EXPECT_EQ(RunCli({"history", "--since=yesterday"}).exitStatus, 2);
}

// The record's place taken by a folder: the reset goes on and says so after its outcome.
TEST(ResetRecordCli, ARecordThatCannotBeWrittenIsSaidAfterTheOutcome) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const fs::path file = fs::path(sim.DeviceDir()) / "taken";
    // A folder at the record's path, so the record cannot be written as a regular file.
    fs::create_directory(file);
    const ScopedEnv recordFile("PELMORA_RECORD_FILE", file.string());
    const std::string sentence = "pelmora-cli: The reset could not be recorded: " + file.string() +
                                 " is not a regular file.\n";

    // Without --record-required the failed record changes neither the exit status nor stdout; only
    // the sentence on stderr tells of it.
    const auto reset = RunCli(kReset);
    EXPECT_EQ(reset.exitStatus, 0);
    EXPECT_EQ(reset.out, kSuccessOut);
    EXPECT_EQ(reset.err, sentence);

    // With --record-required the same failure turns a successful reset into exit status 4, while
    // the JSON on stdout still reports the reset.
    const auto required = RunCli(With(kReset, {"--record-required", "--json"}));
    EXPECT_EQ(required.exitStatus, 4);
    EXPECT_EQ(json::parse(required.out)["outcome"], "reset");
    EXPECT_EQ(required.err, sentence);

    // COM8 has no device, so stderr starts with the open-failed text and the record sentence comes
    // after it, at the very end.
    const auto notFound = RunCli({"reset", "COM8", "--erase-saved=no", "--reset-calibration=no"});
    EXPECT_EQ(notFound.exitStatus, 1);
    EXPECT_EQ(notFound.err.rfind(msg::kOpenFailed, 0), 0u) << notFound.err;
    EXPECT_TRUE(notFound.err.ends_with(sentence)) << notFound.err;

    // Reading history from a path that is a folder fails with exit status 1.
    EXPECT_EQ(RunCli({"history"}).exitStatus, 1);
}

TEST(ResetRecordCli, RequiredButTurnedOffOpensNothing) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const ScopedEnv recordFile("PELMORA_RECORD_FILE", "");
    // Both runs end with usage status 2. The empty transcript checked below shows that neither run
    // sent anything to the simulator.
    EXPECT_EQ(RunCli(With(kReset, {"--record-required"})).exitStatus, 2);
    EXPECT_EQ(RunCli(With(kReset, {"--record-required", "--no-record"})).exitStatus, 2);
    EXPECT_TRUE(sim.Transcript().empty());
}

// A full disk: a small tmpfs of the test's own, filled up. Mounting needs root.
TEST(ResetRecordCli, AFullDiskKeepsTheOutcomeAndSaysSo) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const fs::path disk = fs::path(sim.DeviceDir()) / "disk";
    fs::create_directory(disk);
    // 64k of tmpfs is sixteen 4096-byte pages. Without root, or if the mount fails, the test is
    // skipped rather than failed.
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    // Detaches the tmpfs when the test leaves this scope, including on an early return from a
    // failed assertion. MNT_DETACH lets the unmount go ahead even while the mount is still in use.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    // A record that fills its page whole: the next one needs a page more.
    const fs::path file = disk / "resets.jsonl";
    // The 4085 x's plus the 8 characters before them and the 3 after ("}" and the newline) make
    // exactly 4096 bytes, one whole page.
    const std::string kept = "{\"pad\":\"" + std::string(4085, 'x') + "\"}\n";
    ASSERT_EQ(kept.size(), 4096u);
    std::ofstream(file) << kept;
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4096-byte blocks until a write fails or 64 have been written; 64 blocks are far
        // more than the 64k disk can hold, so the loop leaves no room for another page.
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    // The variable is set only after the disk is full, so the reset below is the first writer to
    // meet the lack of space.
    const ScopedEnv recordFile("PELMORA_RECORD_FILE", file.string());

    const auto reset = RunCli(kReset);
    EXPECT_EQ(reset.exitStatus, 0);
    EXPECT_EQ(reset.out, kSuccessOut);
    EXPECT_EQ(reset.err, "pelmora-cli: The reset could not be recorded: " + file.string() +
                             ": No space left on device.\n");
    // Requiring the record turns the same full-disk failure into exit status 4.
    EXPECT_EQ(RunCli(With(kReset, {"--record-required"})).exitStatus, 4);
    // What is there is kept as it was.
    EXPECT_EQ(RunCli({"history", "--json"}).out, kept);
}

} // namespace
} // namespace pelmora
