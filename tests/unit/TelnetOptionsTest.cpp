// The Telnet option state of network ports: what the client answers to each server's offers,
// and when it takes COM port control as agreed, refused or looping.
#include "serial/network/TelnetOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {
namespace {

using Kind = TelnetEvent::Kind;
using namespace std::string_literals;
using Said = std::vector<std::pair<Kind, std::uint8_t>>;

constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kComPort = 44;

// Concatenates part the given number of times, in order; zero or fewer times gives an empty list.
// The loop cases use it to build their runs of offer and withdrawal.
Said Repeat(const Said &part, int times) {
    Said said;
    for (int i = 0; i < times; ++i) {
        said.insert(said.end(), part.begin(), part.end());
    }
    return said;
}

TEST(TelnetOptionsTest, AnswersWhatServersSay) {
    // One conversation: what the server said, in order, and every state the options must end in.
    // sent holds the bytes TelnetOptions returned, with the offer first when there is one.
    struct Case {
        const char *name;
        bool offerComPort; // we said WILL COM-PORT-OPTION first
        Said said;
        std::string sent; // our offer and every answer, in order
        bool agreed;
        bool refused;
        std::optional<std::uint8_t> looping;
        std::string agreedNames;
    };
    // In ser2net's greeting, each Will or Do of an option the client takes gets its pair once. The
    // Will of option 1 is refused with a Dont, the Dont of 1 that follows needs no answer, and the
    // Do of 44 needs none because the client already offered it.
    const std::vector<Case> cases{
        {"ser2net's greeting",
         true,
         {{Kind::Will, 3},
          {Kind::Do, 3},
          {Kind::Will, kEcho},
          {Kind::Dont, kEcho},
          {Kind::Do, 0},
          {Kind::Will, 0},
          {Kind::Do, kComPort}},
         "\xff\xfb\x2c\xff\xfd\x03\xff\xfb\x03\xff\xfe\x01\xff\xfb\x00\xff\xfd\x00"s,
         true,
         false,
         std::nullopt,
         "BINARY, SGA, COM-PORT-OPTION"},
        {"pyserial's server offers WILL instead of DO",
         true,
         {{Kind::Will, kEcho}, {Kind::Will, 3}, {Kind::Do, 0}, {Kind::Will, kComPort}},
         "\xff\xfb\x2c\xff\xfe\x01\xff\xfd\x03\xff\xfb\x00\xff\xfd\x2c"s,
         true,
         false,
         std::nullopt,
         "BINARY, SGA, COM-PORT-OPTION"},
        {"COM port control refused",
         true,
         {{Kind::Dont, kComPort}},
         "\xff\xfb\x2c"s,
         false,
         true,
         std::nullopt,
         ""},
        {"withdrawn after agreeing is no refusal",
         true,
         {{Kind::Do, kComPort}, {Kind::Dont, kComPort}},
         "\xff\xfb\x2c"s,
         false,
         false,
         std::nullopt,
         ""},
        {"an option asked again once agreed is not answered again",
         false,
         {{Kind::Do, 3}, {Kind::Do, 3}},
         "\xff\xfb\x03"s,
         false,
         false,
         std::nullopt,
         "SGA"},
        {"an option refused once is not answered again, either way",
         false,
         {{Kind::Will, 24}, {Kind::Wont, 24}, {Kind::Will, 24}, {Kind::Do, 24}},
         "\xff\xfe\x18"s,
         false,
         false,
         std::nullopt,
         ""},
        {"an option offered and withdrawn without end loops", false,
         Repeat({{Kind::Will, kEcho}, {Kind::Wont, kEcho}}, 5), "\xff\xfe\x01"s, false, false,
         kEcho, ""},
        {"an accepted option asked and withdrawn without end loops", false,
         Repeat({{Kind::Do, 0}, {Kind::Dont, 0}}, 5),
         "\xff\xfb\x00\xff\xfb\x00\xff\xfb\x00\xff\xfb\x00"s, false, false, 0, ""},
        {"eight times is not yet a loop", false, Repeat({{Kind::Do, 0}, {Kind::Dont, 0}}, 4),
         "\xff\xfb\x00\xff\xfb\x00\xff\xfb\x00\xff\xfb\x00"s, false, false, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TelnetOptions options;
        // Offer returns the bytes to send, so they lead sent ahead of every answer.
        std::string sent = c.offerComPort ? options.Offer(kComPort) : "";
        for (const auto &[kind, option] : c.said) {
            // Take returns the answer to one message, empty when none is due, so the concatenation
            // checks both which messages are answered and in what order.
            sent += options.Take(kind, option);
        }
        EXPECT_EQ(sent, c.sent);
        // A Dont of 44 right after the offer counts as a refusal, but a Dont after a Do only
        // withdraws, leaving it neither agreed nor refused.
        EXPECT_EQ(options.ComPortAgreed(), c.agreed);
        EXPECT_EQ(options.ComPortRefused(), c.refused);
        // Looping names the looping option. Five Do/Dont rounds of option 0 get only four Wills,
        // because the fifth Do goes unanswered once the loop is seen. Four rounds, eight messages,
        // are answered in full and flag nothing.
        EXPECT_EQ(options.Looping(), c.looping);
        // Agreed joins the names of the options in force with a comma and a space, and is empty
        // when none is.
        EXPECT_EQ(options.Agreed(), c.agreedNames);
    }
}

} // namespace
} // namespace pelmora
