// The Telnet and COM port control codec of network ports.
#include "serial/network/TelnetCodec.h"
#include "serial/network/Rfc2217.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora {
namespace {

using Kind = TelnetEvent::Kind;
using namespace std::string_literals;

// Everything one decoder put out over a whole wire: data bytes in arrival order, and events in the
// order they were found.
struct Decoded {
    std::string data;
    std::vector<TelnetEvent> events;
};

// Feeds the wire to a single decoder in slices of piece bytes, the last slice possibly shorter, so
// a result that changes with piece shows state lost across a split; piece 1 splits every two-byte
// escape.
Decoded DecodeInPieces(const std::string &wire, std::size_t piece) {
    TelnetDecoder decoder;
    Decoded out;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        decoder.Feed(std::string_view(wire).substr(at, piece), out.data, out.events);
    }
    return out;
}

// The input's three 0xff bytes come out as six, and every other byte passes unchanged.
TEST(TelnetCodecTest, DoublesAndUndoesIacInDataAndSubnegotiations) {
    EXPECT_EQ(TelnetEscape("a\xff"
                           "b\xff\xff"),
              "a\xff\xff"
              "b\xff\xff\xff\xff");
    // The payload's two 0xff bytes become four, framed by a three-byte opening that carries option
    // 44 and a two-byte close.
    EXPECT_EQ(TelnetSubnegotiation(44, "\x01\x00\x00\xff\xff"s),
              "\xff\xfa\x2c\x01\x00\x00\xff\xff\xff\xff\xff\xf0"s);
    const std::string wire =
        TelnetEscape("reply \xff\r") + TelnetSubnegotiation(44, "\x65\xff\x00\x00\x01"s) + "!";
    for (const std::size_t piece : {1, 2, 3, 100}) {
        const Decoded out = DecodeInPieces(wire, piece);
        EXPECT_EQ(out.data, "reply \xff\r!") << piece;
        ASSERT_EQ(out.events.size(), 1u) << piece;
        // The last field counts the data bytes that came before the event: reply, a space, the
        // undoubled 0xff and the carriage return make 8.
        EXPECT_EQ(out.events[0],
                  (TelnetEvent{Kind::Subnegotiation, 44, "\x65\xff\x00\x00\x01"s, 8}));
    }
}

TEST(TelnetCodecTest, ReportsNegotiationsInPlaceAndIgnoresOtherCommands) {
    // Will 3 comes before any data (0), Do 44 follows a (1), and Dont 1 and Wont 24 both follow b
    // (2); the two other two-byte commands add neither data nor events.
    const Decoded out = DecodeInPieces("\xff\xfb\x03"
                                       "a\xff\xfd\x2c\xff\xf1"
                                       "b\xff\xfe\x01\xff\xfc\x18\xff\xf0"s,
                                       1);
    EXPECT_EQ(out.data, "ab");
    EXPECT_EQ(out.events, (std::vector<TelnetEvent>{{Kind::Will, 3, {}, 0},
                                                    {Kind::Do, 44, {}, 1},
                                                    {Kind::Dont, 1, {}, 2},
                                                    {Kind::Wont, 24, {}, 2}}));
}

TEST(TelnetCodecTest, DropsSubnegotiationsTooLongOrCutShort) {
    // One byte over kMaxSubnegotiation drops the whole subnegotiation, while exactly
    // kMaxSubnegotiation is kept.
    const std::string tooLong(TelnetDecoder::kMaxSubnegotiation + 1, 'x');
    const std::string longest(TelnetDecoder::kMaxSubnegotiation, 'y');
    // The middle subnegotiation never closes: the two-byte negotiation inside it ends it and is
    // reported as a Do after 1 data byte, and its cut payload is dropped.
    const std::string wire = TelnetSubnegotiation(44, tooLong) + "1" +
                             "\xff\xfa\x2c\x65\x00\xff\xfd\x03"s + "2" +
                             TelnetSubnegotiation(44, longest);
    const Decoded out = DecodeInPieces(wire, 5);
    EXPECT_EQ(out.data, "12");
    // The cut one ends at the DO, which is taken as such.
    EXPECT_EQ(out.events, (std::vector<TelnetEvent>{{Kind::Do, 3, {}, 1},
                                                    {Kind::Subnegotiation, 44, longest, 2}}));
}

TEST(Rfc2217Test, ReadsTheRateAnswersOfRealServers) {
    // A leading 1, then the rate as four big-endian bytes: 38400 is 0x9600.
    EXPECT_EQ(rfc2217::SetBaudRateValue(38400), "\x01\x00\x00\x96\x00"s);
    // RateOfAnswer reads four big-endian bytes, and the eight-byte answer still gives 9600
    // (0x2580) from its first four. A single byte is taken as an index: 8 gives 9600, 12 gives
    // 38400 and 9 gives nothing. Two bytes, or none, give no rate.
    EXPECT_EQ(rfc2217::RateOfAnswer("\x00\x00\x96\x00"s), 38400u);
    // sredird adds four zero bytes.
    EXPECT_EQ(rfc2217::RateOfAnswer("\x00\x00\x25\x80\x00\x00\x00\x00"s), 9600u);
    // Cisco's index.
    EXPECT_EQ(rfc2217::RateOfAnswer("\x08"s), 9600u);
    EXPECT_EQ(rfc2217::RateOfAnswer("\x0c"s), 38400u);
    EXPECT_EQ(rfc2217::RateOfAnswer("\x09"s), std::nullopt);
    EXPECT_EQ(rfc2217::RateOfAnswer("\x00\x96"s), std::nullopt);
    EXPECT_EQ(rfc2217::RateOfAnswer(""), std::nullopt);
}

TEST(Rfc2217Test, DescribesCommandsForTheTrace) {
    // The first byte picks the command: 1 with a four-byte rate and 0x65 with a one-byte index
    // both read as SET-BAUDRATE 38400. A signature's escape byte is shown as \x1b, and an unknown
    // command is given in decimal with its payload escaped in hex.
    EXPECT_EQ(rfc2217::DescribeCommand("\x01\x00\x00\x96\x00"s), "SET-BAUDRATE 38400");
    EXPECT_EQ(rfc2217::DescribeCommand("\x65\x0c"s), "SET-BAUDRATE 38400");
    EXPECT_EQ(rfc2217::DescribeCommand("\x70\x03"s), "PURGE-DATA 3");
    EXPECT_EQ(rfc2217::DescribeCommand("\x64ser2net \x1b[2J"s), "SIGNATURE \"ser2net \\x1b[2J\"");
    EXPECT_EQ(rfc2217::DescribeCommand("\x69\x08"s), "SET-CONTROL 8");
    EXPECT_EQ(rfc2217::DescribeCommand("\x50\xff"s), "command 80 \"\\xff\"");
}

} // namespace
} // namespace pelmora
