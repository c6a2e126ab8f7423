#include "tools/sim/GarbledBytes.h"
#include "tools/sim/Instrument.h"
#include "tools/sim/LineAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pelmora::sim::GarbleAtWrongRate;
using pelmora::sim::Instrument;
using pelmora::sim::InstrumentProfile;
using pelmora::sim::LineAssembler;

namespace {

struct ReplyCase {
    const char *line;
    const char *reply;
};

TEST(SimInstrument, AnswersEveryQueryOfALineInOneReply) {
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
    profile.silent = true;
    profile.chattyLines = 3;
    Instrument instrument(profile);
    EXPECT_EQ(instrument.Reply("*IDN?"), "");
    EXPECT_EQ(instrument.Reply("TERMINAL OFF"), "");
}

TEST(SimInstrument, GarbledReplyKeepsItsLengthButNoTextOrLineEnd) {
    const std::string reply = "Tamrik,1\r\n";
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

std::vector<std::string> Records(LineAssembler &lines) {
    std::vector<std::string> out;
    for (const auto &r : lines.TakeFinished())
        out.push_back(std::to_string(r.baud) + "|" + r.bytes);
    return out;
}

TEST(SimLineAssembler, LineEndsAtCarriageReturnAndItsLineFeedsJoinTheRecord) {
    LineAssembler lines;
    EXPECT_EQ(FeedAll(lines, "\r\nTERMINAL OFF\r", 38400),
              (std::vector<std::string>{"", "TERMINAL OFF"}));
    // The record of TERMINAL OFF waits for its line feeds.
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|\r\n"}));
    EXPECT_EQ(FeedAll(lines, "\n\n*ID", 9600), (std::vector<std::string>{}));
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|TERMINAL OFF\r\n\n"}));
    // Unended bytes are kept until the end.
    lines.CloseAll();
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"9600|*ID"}));
}

TEST(SimLineAssembler, LineFeedAfterAClosedRecordStartsTheNextLine) {
    LineAssembler lines;
    FeedAll(lines, "A\r", 38400);
    lines.CloseOpenRecord();
    EXPECT_EQ(FeedAll(lines, "\nB\r", 9600), (std::vector<std::string>{"B"}));
    lines.CloseAll();
    EXPECT_EQ(Records(lines), (std::vector<std::string>{"38400|A\r", "9600|\nB\r"}));
}

} // namespace
