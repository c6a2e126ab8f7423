/*
 * Tests the simulated instrument. Instrument answers a line of semicolon-separated commands with
 * one reply, and SimMemory serves !!READ and !!WRITE with scenario faults. GarbleAtWrongRate
 * spoils a reply, and LineAssembler cuts incoming bytes into lines and into records of the rate
 * they arrived at. A line ends at CR, and the line feeds after it join that line's record until
 * the record is closed.
 */
#include "serial/LineLimit.h"
#include "tools/sim/GarbledBytes.h"
#include "tools/sim/Instrument.h"
#include "tools/sim/LineAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pelmora::kMaxLineBytes;
using pelmora::sim::GarbleAtWrongRate;
using pelmora::sim::Instrument;
using pelmora::sim::InstrumentProfile;
using pelmora::sim::LineAssembler;
using pelmora::sim::MemoryProfile;
using pelmora::sim::SimMemory;

namespace {

struct ReplyCase {
    const char *line;
    const char *reply;
};

TEST(SimInstrument, AnswersEveryQueryOfALineInOneReply) {
    // The answers to a line's queries are joined with ';' and end with one CRLF. A line with no
    // query gets nothing, so *RST alone is silent while ERR? after it answers 0. Spaces around
    // commands are ignored.
    const ReplyCase cases[] = {
        {"*IDN?", "Tamrik Instruments,TLD-4020,SIM0001,1.1.0\r\n"},
        {"ERR?", "0\r\n"},
        {"*RST;*RST 1;ERR?;LOCAL", "0\r\n"},
        {" *IDN? ; ERR? ", "Tamrik Instruments,TLD-4020,SIM0001,1.1.0;0\r\n"},
        {"LAS:CHAN 1;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL", "0\r\n"},
        {"!!WRITE 100, 0, 1;ERR?", "0\r\n"},
        {"", ""},
        {"*RST", ""},
        {"TERMINAL OFF", ""},
    };
    Instrument instrument(InstrumentProfile{});
    for (const auto &c : cases)
        EXPECT_EQ(instrument.Reply(c.line), c.reply) << c.line;
}

TEST(SimInstrument, TerminalOffStartsTheScenarioOutputAfterTheAnswers) {
    InstrumentProfile profile;
    // TERMINAL OFF sends chattyLines numbered STATUS lines, then a blank line because blankInDrain
    // is set, then PENDING, all after the answers from the same line. A command that merely starts
    // with TERMINAL OFF does not trigger it.
    profile.idn = "Orvandell X";
    profile.chattyLines = 2;
    profile.blankInDrain = true;
    Instrument instrument(profile);
    EXPECT_EQ(instrument.Reply("TERMINAL OFF"), "STATUS 1\r\nSTATUS 2\r\n\r\nPENDING\r\n");
    EXPECT_EQ(instrument.Reply("*IDN?;TERMINAL OFF"),
              "Orvandell X\r\nSTATUS 1\r\nSTATUS 2\r\n\r\nPENDING\r\n");
    EXPECT_EQ(instrument.Reply("TERMINAL OFFX"), "");
}

TEST(SimInstrument, SilentInstrumentSendsNothing) {
    InstrumentProfile profile;
    // silent overrides chattyLines, so even TERMINAL OFF sends nothing.
    profile.silent = true;
    profile.chattyLines = 3;
    Instrument instrument(profile);
    EXPECT_EQ(instrument.Reply("*IDN?"), "");
    EXPECT_EQ(instrument.Reply("TERMINAL OFF"), "");
}

TEST(SimInstrument, MemoryReadsAnswerLeastSignificantByteFirstAndWritesApply) {
    InstrumentProfile profile;
    // The four preset bytes are stored at addresses 100 to 103.
    profile.memory.preset[100] = {0x00, 0x00, 0x80, 0x3F};
    Instrument instrument(profile);
    const ReplyCase cases[] = {
        {"!!READ 100, 4, 1", "0000803F\r\n"},
        {"!!READ 102, 1, 0", "80\r\n"},
        // Cells not preset hold the low byte of their address.
        {"!!READ 254, 3, 1", "FEFF00\r\n"},
        {"!!READ -1, 1, 1", "FF\r\n"},
        {"!!WRITE 10, 2, 1;ERR?", "0\r\n"},
        {"!!WRITE 11, 1, 1;ERR?", "0\r\n"},
        {"!!READ 10, 2, 1", "0201\r\n"},
        // Malformed commands get no answer and change nothing.
        {"!!READ 10, 0, 1", ""},
        {"!!READ 10, 65, 1", ""},
        {"!!READ 10, 2", ""},
        {"!!WRITE 10, 256, 1;ERR?", "0\r\n"},
        {"!!WRITE 10, x, 1", ""},
        {"!!READ 10,2,1", "0201\r\n"},
    };
    // Cells 254, 255 and 256 read as FE, FF and 00, the low byte of each address, and -1 reads as
    // FF. Writing 2 at 10 and 1 at 11 reads back as 0201. A length of 0 or 65, a missing field or
    // a non-numeric value gets no answer. A value of 256 is not written, yet the ERR? after it
    // still answers 0. Spaces after the commas are optional.
    for (const auto &c : cases)
        EXPECT_EQ(instrument.Reply(c.line), c.reply) << c.line;
}

TEST(SimMemory, ScenarioOptionsSpoilTheChosenReads) {
    // Reads are counted from 1: read 2 gets no answer, read 3 loses one hex digit and read 4 gains
    // two zeros. The fill 0xAB and lower-case hex show in every read.
    MemoryProfile profile;
    profile.fill = 0xAB;
    profile.lowerCaseHex = true;
    profile.unansweredReads = {2};
    profile.readLengthChanges = {{3, -1}, {4, 2}};
    SimMemory memory(profile);
    EXPECT_EQ(memory.Read(" 0, 2, 1"), "abab");
    EXPECT_EQ(memory.Read(" 0, 2, 1"), std::nullopt);
    EXPECT_EQ(memory.Read(" 0, 2, 1"), "aba");
    EXPECT_EQ(memory.Read(" 0, 2, 0"), "abab00");
    // LastField gives the last argument of the latest read, 0 here.
    EXPECT_EQ(memory.LastField(), 0);
    EXPECT_EQ(memory.Read(" 0, 1, 1"), "ab");

    // A fixed readReply is sent as written for any read, even though it is not valid hex.
    profile.readReply = "0000803G";
    SimMemory fixed(profile);
    EXPECT_EQ(fixed.Read(" 7, 4, 1"), "0000803G");
}

TEST(SimMemory, PresetTakesADecimalAddressAndPairsOfHexDigits) {
    int address = 0;
    std::vector<unsigned char> bytes;
    // The address is decimal and may be negative. After '=' comes an even number of hex digits, at
    // least one pair, so each case below breaks one of these rules.
    EXPECT_TRUE(pelmora::sim::ParseMemoryPreset("-5=00ff80", address, bytes));
    EXPECT_EQ(address, -5);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x00, 0xFF, 0x80}));
    for (const char *bad : {"5=0", "5=", "=00", "5=0G", "x=00", "500"})
        EXPECT_FALSE(pelmora::sim::ParseMemoryPreset(bad, address, bytes)) << bad;
}

TEST(SimInstrument, GarbledReplyKeepsItsLengthButNoTextOrLineEnd) {
    const std::string reply = "Tamrik,1\r\n";
    // Every garbled byte has its high bit set, so the result holds no text and no CR or LF.
    const std::string garbled = GarbleAtWrongRate(reply);
    ASSERT_EQ(garbled.size(), reply.size());
    for (const char c : garbled)
        EXPECT_GE(static_cast<unsigned char>(c), 0x80);
}

// Feeds the bytes at one rate; returns the lines the instrument would answer.
std::vector<std::string> FeedAll(LineAssembler &lines, const std::string &bytes, int baud) {
    std::vector<std::string> done;
    for (const char c : bytes)
        if (auto line = lines.Feed(c, baud))
            done.push_back(*line);
    return done;
}

// Formats each finished record as rate|bytes. TakeFinished empties the list, so each call shows
// only what has finished since the last call.
std::vector<std::string> Records(LineAssembler &lines) {
    std::vector<std::string> out;
    for (const auto &r : lines.TakeFinished())
        out.push_back(std::to_string(r.baud) + "|" + r.bytes);
    return out;
}

TEST(SimLineAssembler, LineEndsAtCarriageReturnAndItsLineFeedsJoinTheRecord) {
    LineAssembler lines;
    // The leading CRLF gives an empty line. Its record, CR plus LF, is finished once TERMINAL OFF
    // begins. The CR after TERMINAL OFF ends that line at once.
    EXPECT_EQ(FeedAll(lines, "\r\nTERMINAL OFF\r", 38400),
              (std::vector<std::string>{"", "TERMINAL OFF"}));
    // The record of TERMINAL OFF waits for its line feeds.
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|\r\n"}));
    // Both line feeds join the TERMINAL OFF record although they came at 9600, because a record
    // keeps the rate it started at. The * then closes that record and starts *ID, which stays
    // open.
    EXPECT_EQ(FeedAll(lines, "\n\n*ID", 9600), (std::vector<std::string>{}));
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|TERMINAL OFF\r\n\n"}));
    // Unended bytes are kept until the end.
    lines.CloseAll();
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"9600|*ID"}));
}

TEST(SimLineAssembler, LineFeedAfterAClosedRecordStartsTheNextLine) {
    LineAssembler lines;
    FeedAll(lines, "A\r", 38400);
    // Once the record is closed, a line feed no longer belongs to it; it opens the next record, at
    // the rate the LF arrived at.
    lines.CloseOpenRecord();
    EXPECT_EQ(FeedAll(lines, "\nB\r", 9600), (std::vector<std::string>{"B"}));
    lines.CloseAll();
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|A\r", "9600|\nB\r"}));
}

TEST(SimLineAssembler, AnEndlessLineKeepsItsFirstBytesOnly) {
    LineAssembler lines;
    const std::string head(kMaxLineBytes, 'x');
    // Bytes past kMaxLineBytes are dropped from both the line and its record, but the CR still
    // ends the line.
    EXPECT_EQ(FeedAll(lines, head + std::string(100000, 'y') + "\r", 38400),
              std::vector<std::string>{head});
    lines.CloseAll();
    EXPECT_EQ(Records(lines), std::vector<std::string>{"38400|" + head + "\r"});
}

TEST(SimLineAssembler, EndlessLineFeedsAfterALineKeepAsManyAsALine) {
    LineAssembler lines;
    // Line feeds after a line are likewise kept only up to kMaxLineBytes.
    EXPECT_EQ(FeedAll(lines, "OK\r" + std::string(100000, '\n'), 38400),
              std::vector<std::string>{"OK"});
    lines.CloseAll();
    EXPECT_EQ(Records(lines),
              std::vector<std::string>{"38400|OK\r" + std::string(kMaxLineBytes, '\n')});
}

} // namespace
