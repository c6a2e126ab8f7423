// The record file: appends that stay whole when many processes write at once, a line left
// unfinished closed by the next writer, what is not a regular file refused without waiting, a
// reader that skips damaged lines with their numbers; and the table that history prints.
#include "record/RecordFile.h"
#include "record/HistoryTable.h"
#include "record/ResetRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed at the end.
class RecordFolder : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so name must be a writable array. If no folder can be
    // made, the ASSERT ends SetUp and with it the test.
    void SetUp() override {
        char name[] = "/tmp/pelmora-record-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
    }
    // remove_all deletes the folder with everything the test left in it, including the fifo.
    void TearDown() override { fs::remove_all(dir); }

    // Reads the whole file in binary mode, so that CRLF endings and unterminated lines come back
    // byte for byte.
    std::string Contents(const fs::path &file) const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
};

TEST_F(RecordFolder, AppendMakesTheFoldersForTheUserAlone) {
    // Neither folder below dir exists yet, so the first append has to create both.
    const fs::path file = dir / "state" / "pelmora" / "resets.jsonl";
    // AppendRecordLine returns nullopt on success and a message on failure.
    ASSERT_EQ(AppendRecordLine(file, "{\"a\":1}\n"), std::nullopt);
    ASSERT_EQ(AppendRecordLine(file, "{\"a\":2}\n"), std::nullopt);
    EXPECT_EQ(Contents(file), "{\"a\":1}\n{\"a\":2}\n");
    for (const fs::path &folder : {dir / "state", dir / "state" / "pelmora"}) {
        // Masking with perms::all strips the special bits, so the folders must be exactly
        // owner-only 0700 and the file exactly 0600.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A writer that failed half-way (a full disk, a crash) left a piece of a line: the next record
// starts on a line of its own, so that only the piece is lost.
TEST_F(RecordFolder, AnUnfinishedLineIsClosedNotJoined) {
    const fs::path file = dir / "resets.jsonl";
    // Writes one complete line, then a fragment with no newline.
    std::ofstream(file) << "{\"a\":1}\n{\"torn\":";
    ASSERT_EQ(AppendRecordLine(file, "{\"a\":2}\n"), std::nullopt);
    const RecordsRead read = ReadRecords(file);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[1]["a"], 2);
    EXPECT_EQ(read.damagedLines, std::vector<long>{2});
}

TEST_F(RecordFolder, WhatIsNotARegularFileIsRefusedAtOnce) {
    const fs::path fifo = dir / "fifo";
    // Opening a fifo for writing blocks until a reader appears, so this case would hang if the
    // file were opened before its type was checked.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    for (const fs::path &path : {fifo, folder}) {
        const auto problem = AppendRecordLine(path, "{}\n");
        ASSERT_TRUE(problem.has_value()) << path;
        // The message must name the path it refused.
        EXPECT_NE(problem->find(path.string()), std::string::npos) << *problem;
        EXPECT_TRUE(ReadRecords(path).error.has_value()) << path;
    }
}

TEST_F(RecordFolder, DamagedLinesAreSkippedWithTheirNumbersAndLeftInPlace) {
    const fs::path file = dir / "resets.jsonl";
    const std::string text = "{\"a\":1}\n"
                             "not json\n"
                             "\n"
                             "[1,2]\n"
                             "{\"a\":2}\r\n"
                             "{\"a\":3}";
    std::ofstream(file, std::ios::binary) << text;
    const RecordsRead read = ReadRecords(file);
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[2]["a"], 3);
    EXPECT_EQ(read.damagedLines, (std::vector<long>{2, 4}));
    // error is set only when the file cannot be read at all, never for damaged lines.
    EXPECT_FALSE(read.error);
    ASSERT_EQ(AppendRecordLine(file, "{\"a\":4}\n"), std::nullopt);
    // The append supplies the newline that the last line lacked and changes nothing before it, so
    // the damaged lines stay in the file.
    EXPECT_EQ(Contents(file), text + "\n{\"a\":4}\n");
    // A missing file is not an error; it reads as no records.
    const RecordsRead none = ReadRecords(dir / "no-such-file");
    EXPECT_TRUE(none.records.empty() && !none.error);
}

// Many Pelmoras recording at once: every line arrives whole, none is lost. The lines are longer
// than a pipe's atomic write, so that only the append's own guarantees keep them apart.
TEST_F(RecordFolder, WritersAtOnceLoseAndTearNoLine) {
    // Eight forked writers each append 50 records padded with 6000 bytes.
    constexpr int kWriters = 8;
    constexpr int kRecordsEach = 50;
    const fs::path file = dir / "resets.jsonl";
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // gtest failures in a child never reach the parent, so the child reports only through its
        // exit status. _exit skips atexit handlers and the flushing of stdio buffers copied from
        // the parent.
        if (child == 0) {
            bool ok = true;
            for (int n = 0; n < kRecordsEach; ++n) {
                RecordJson record{{"writer", writer}, {"n", n}, {"pad", std::string(6000, 'x')}};
                // The append is evaluated before ok, so one failure does not short-circuit the
                // later appends.
                ok = !AppendRecordLine(file, RecordLine(record)) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RecordsRead read = ReadRecords(file);
    EXPECT_TRUE(read.damagedLines.empty());
    std::set<std::pair<int, int>> seen;
    for (const RecordJson &record : read.records) {
        EXPECT_EQ(record["pad"].get<std::string>().size(), 6000u);
        seen.insert({record["writer"].get<int>(), record["n"].get<int>()});
    }
    EXPECT_EQ(read.records.size(), size_t(kWriters * kRecordsEach));
    // The set catches duplicates that the count alone would miss: 400 records with 400 distinct
    // writer/n pairs means each record was written exactly once.
    EXPECT_EQ(seen.size(), size_t(kWriters * kRecordsEach));
}

// PELMORA_RECORD_FILE wins whenever it is set, and set but empty gives nullopt. An XDG_STATE_HOME
// that is not absolute is ignored in favour of HOME. With nothing set, the result is an empty path
// rather than nullopt.
TEST(RecordPlace, FollowsTheVariableThenXdgStateHomeThenHome) {
    struct Case {
        const char *recordFile; // null: not set
        const char *stateHome;
        const char *home;
        std::optional<fs::path> expected;
    } cases[] = {
        {"/r/x.jsonl", "/s", "/h", fs::path("/r/x.jsonl")},
        {"", "/s", "/h", std::nullopt},
        {nullptr, "/s", "/h", fs::path("/s/pelmora/resets.jsonl")},
        {nullptr, "relative", "/h", fs::path("/h/.local/state/pelmora/resets.jsonl")},
        {nullptr, nullptr, "/h", fs::path("/h/.local/state/pelmora/resets.jsonl")},
        {nullptr, nullptr, nullptr, fs::path()},
    };
    for (const Case &c : cases) {
        // Unsets the variable for a null value, so each case sees exactly the environment it
        // lists. The variables stay changed after the test.
        const auto set = [](const char *name, const char *value) {
            value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
        };
        set("PELMORA_RECORD_FILE", c.recordFile);
        set("XDG_STATE_HOME", c.stateHome);
        set("HOME", c.home);
        EXPECT_EQ(RecordFilePath(), c.expected) << (c.stateHome ? c.stateHome : "-");
    }
}

// A connection that succeeded at 9600 after a try at 38400 that heard nothing; only the 9600
// attempt carries the reply.
ResetHeard HeardIdentity(const std::string &reply) {
    ResetHeard heard;
    heard.connection.status = ConnectStatus::Connected;
    heard.connection.baudRate = 9600;
    heard.connection.attempts = {{38400, {}, ""}, {9600, {}, reply}};
    return heard;
}

// Only a reply of exactly four comma-separated fields is split. Each field is trimmed of spaces
// and the trailing CR, and an empty field becomes null. identity keeps the whole reply, with
// control bytes written as escapes: CR as \r and ESC as \x1b.
TEST(ResetRecordFields, IdentityIsSplitOnlyInItsUsualForm) {
    struct Case {
        std::string reply;
        RecordJson identity, maker, serial, firmware;
    } cases[] = {
        {"Tamrik Instruments,TLD-4020,SIM0001,1.1.0", "Tamrik Instruments,TLD-4020,SIM0001,1.1.0",
         "Tamrik Instruments", "SIM0001", "1.1.0"},
        {"Orvandell, TC-20 , 7 ,2.3\r", "Orvandell, TC-20 , 7 ,2.3\\r", "Orvandell", "7", "2.3"},
        {"Tamrik,TLD,\x1b[2J,1", "Tamrik,TLD,\\x1b[2J,1", "Tamrik", "\\x1b[2J", "1"},
        {"Tamrik TLD-4020", "Tamrik TLD-4020", nullptr, nullptr, nullptr},
        {"Tamrik,a,b,c,d", "Tamrik,a,b,c,d", nullptr, nullptr, nullptr},
        {"Tamrik,a,,c", "Tamrik,a,,c", "Tamrik", nullptr, "c"},
    };
    for (const Case &c : cases) {
        // The run's time, given in milliseconds since the epoch, is written in UTC with its
        // milliseconds kept.
        const RecordedRun run{
            std::chrono::system_clock::time_point(std::chrono::milliseconds(1'781'700'000'123)),
            "ann", "bench-3", "1.1.0.1"};
        const RecordJson record = MakeResetRecord(run, {"cli", "COM3", 3, "/dev/ttyUSB0", ""},
                                                  ResetOutcome::Success, HeardIdentity(c.reply));
        EXPECT_EQ(record["identity"], c.identity) << c.reply;
        EXPECT_EQ(record["maker"], c.maker) << c.reply;
        EXPECT_EQ(record["serial"], c.serial) << c.reply;
        EXPECT_EQ(record["firmware"], c.firmware) << c.reply;
        EXPECT_EQ(record["time"], "2026-06-17T12:40:00.123Z");
        EXPECT_EQ(record["rate"], 9600);
        // No description is given, so the field is null rather than an empty string.
        EXPECT_EQ(record["description"], nullptr);
        // One line, whatever the instrument sent.
        const std::string line = RecordLine(record);
        // The only newline is the last byte, so a CR or an escape byte in the reply cannot split
        // the record.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
    }
}

TEST(HistoryTable, SaysWhatWasErasedAndFindsRecordsByPortOrSerial) {
    const RecordJson all = {
        {"time", "2026-01-02T03:04:05.006Z"},
        {"port", "/dev/serial/by-id/usb-x"},
        {"port_number", 33},
        {"device", "/dev/ttyUSB0"},
        {"serial", "SN42"},
        {"lines_sent",
         {"ERR?\\r\\n", "*RST;*RST 1;ERR?;LOCAL\\r\\n", "*RST 1;ERR?;LOCAL\\r\\n",
          "LAS:CHAN 1;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n",
          "LAS:CHAN 2;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\\r\\n"}},
        {"outcome", "connection-lost"}};
    // The lines sent reset factory defaults and saved configurations, and edit user calibration on
    // channels 1 and 2, which are reported as 2 of 8.
    EXPECT_EQ(ErasedText(all),
              "factory defaults, saved configurations, user calibration (2 of 8 channels)");
    EXPECT_EQ(ErasedText(RecordJson{{"lines_sent", RecordJson::array()}}), "nothing");
    // A lines_sent that is not an array reads as nothing erased instead of throwing.
    EXPECT_EQ(ErasedText(RecordJson{{"lines_sent", 7}}), "nothing"); // a hand edit
    // A record matches its serial, its COM number in either case or bare, or either of its paths.
    // It matches only whole values: a prefix, the empty string and '-' never match.
    for (const char *of :
         {"SN42", "COM33", "com33", "33", "/dev/ttyUSB0", "/dev/serial/by-id/usb-x"}) {
        EXPECT_TRUE(RecordIsOf(all, of)) << of;
    }
    for (const char *of : {"SN4", "COM3", "", "-"}) {
        EXPECT_FALSE(RecordIsOf(all, of)) << of;
    }
    // Each column is padded to its widest cell plus two spaces. Missing fields show '-', and the
    // ESC byte in the outcome is printed as an escape.
    EXPECT_EQ(HistoryTable({all, RecordJson{{"outcome", "not-found\x1b[2J"}}}),
              "TIME (UTC)                PORT                     SERIAL  ERASED"
              "                                                                      OUTCOME\n"
              "2026-01-02T03:04:05.006Z  /dev/serial/by-id/usb-x  SN42    factory defaults, saved "
              "configurations, user calibration (2 of 8 channels)  connection-lost\n"
              "-                         -                        -       nothing"
              "                                                                     "
              "not-found\\x1b[2J\n");
}

} // namespace
} // namespace pelmora
