// Outside text shown to people: text stays text, the backslash of a path stays single, and
// nothing reaches the terminal that could drive it. The trace's escape stays exact.
#include "text/OutsideText.h"
#include "text/TraceText.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmora {
namespace {

// One input with what each display mode must show for it.
struct ShownCase {
    const char *name;
    std::string text;
    std::string inUtf8;  // shown where people read UTF-8
    std::string inAscii; // shown elsewhere
};

TEST(OutsideText, ShowsTextAsTextAndEscapesTheRest) {
    // Valid multibyte UTF-8 stays raw only where people read UTF-8; invalid, cut short, overlong
    // and surrogate bytes, the C1 sequence introducer and the right-to-left override are escaped
    // in both modes; the backslashes of a path are never doubled.
    const ShownCase cases[] = {
        {"plain", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"a Windows path", "\\\\.\\COM12", "\\\\.\\COM12", "\\\\.\\COM12"},
        {"escape and newline", "COM\x1b[2J\nx\r\t", "COM\\x1b[2J\\nx\\r\\t",
         "COM\\x1b[2J\\nx\\r\\t"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a\\x7f\\x00b", "a\\x7f\\x00b"},
        {"micro-ampere",
         "1 \xc2\xb5"
         "A",
         "1 \xc2\xb5"
         "A",
         "1 \\xc2\\xb5A"},
        {"u umlaut", "/dev/serial/by-id/M\xc3\xbcller", "/dev/serial/by-id/M\xc3\xbcller",
         "/dev/serial/by-id/M\\xc3\\xbcller"},
        {"four-byte", "\xf0\x9f\x94\x8c", "\xf0\x9f\x94\x8c", "\\xf0\\x9f\\x94\\x8c"},
        {"invalid byte", "ab\xff", "ab\\xff", "ab\\xff"},
        {"cut short", "ab\xc3", "ab\\xc3", "ab\\xc3"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"C1 control sequence introducer",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J", "\\xc2\\x9b2J"},
        {"right-to-left override",
         "abc\xe2\x80\xae"
         "fed",
         "abc\\xe2\\x80\\xaefed", "abc\\xe2\\x80\\xaefed"},
    };
    // Every case runs with the global UTF-8 setting on and then off.
    for (const bool utf8 : {true, false}) {
        SetPeopleReadUtf8(utf8);
        for (const ShownCase &c : cases) {
            EXPECT_EQ(EscapeOutsideTextForPeople(c.text), utf8 ? c.inUtf8 : c.inAscii)
                << c.name << (utf8 ? " (UTF-8)" : " (ASCII)");
        }
    }
    // Leaves the global setting on for the tests that follow.
    SetPeopleReadUtf8(true);
}

TEST(OutsideText, TheTraceKeepsEveryByteExactly) {
    // The trace doubles each backslash: the three in the path become six.
    EXPECT_EQ(EscapeForTrace("\\\\.\\COM1"), "\\\\\\\\.\\\\COM1");
    // The trace escapes the UTF-8 bytes one by one, and CR and LF by name.
    EXPECT_EQ(EscapeForTrace("\xc2\xb5"
                             "A\r\n"),
              "\\xc2\\xb5A\\r\\n");
}

// A name from the system is shown as a name: what cannot be shown is dropped, not escaped.
TEST(OutsideText, ASystemNameKeepsItsTextAndDropsWhatCannotBeShown) {
    // SanitiseText trims spaces and keeps valid UTF-8, but drops C0 controls (tab included), DEL,
    // C1 controls, each invalid sequence whole and stray continuation bytes; a dropped ESC leaves
    // "[2J" behind.
    const struct {
        const char *name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain, trimmed", "  FTDI FT232R  ", "FTDI FT232R"},
        {"UTF-8 kept", "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x94\x8c",
         "M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x94\x8c"},
        {"C0, DEL and C1 dropped",
         "a\tb\x7f"
         "c\xc2\x85"
         "d\x1b[2J",
         "abcd[2J"},
        {"overlong, surrogate, too high, cut short",
         "a\xc0\xaf"
         "b\xed\xa0\x80"
         "c\xf4\x90\x80\x80"
         "d\xe2\x82",
         "abcd"},
        {"stray continuation", "\x80x\xbf", "x"},
        {"nothing left", " \x01 ", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SanitiseText(c.text), c.shown) << c.name;
    }
}

} // namespace
} // namespace pelmora
