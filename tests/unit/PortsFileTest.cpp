// The ports file's lines: what each one gives, or the line number and the reason it is skipped.
#include "serial/ports/PortsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora {
namespace {

// A comparable copy of the PortsFileEntry fields these tests check, so that whole lists can be
// compared with one EXPECT_EQ; the defaulted == compares all four members.
struct Entry {
    int number;
    std::string url;
    std::string description;
    int line;
    bool operator==(const Entry &) const = default;
};

// Copies each parsed entry into an Entry, in the parser's order; the problems are left out.
std::vector<Entry> Entries(const ParsedPortsFile &parsed) {
    std::vector<Entry> entries;
    for (const PortsFileEntry &e : parsed.entries) {
        entries.push_back({e.number, e.url, e.description, e.line});
    }
    return entries;
}

// gtest finds this PrintTo by argument-dependent lookup in Entry's namespace, so a failed
// comparison prints each entry as {COMn url 'description' line n} instead of raw bytes.
void PrintTo(const Entry &e, std::ostream *out) {
    *out << "{COM" << e.number << ' ' << e.url << " '" << e.description << "' line " << e.line
         << '}';
}

TEST(PortsFile, GoodLinesGiveEntries) {
    // The text starts with a UTF-8 byte order mark and mixes CRLF endings, blank and
    // whitespace-only lines, a lower-case port name with tabs, an upper-case scheme, a bracketed
    // IPv6 host, and a description holding a tab and an ESC byte. The expected entries show that
    // the scheme is lower-cased and that a '#' after the URL stays in the description. They also
    // show that the tab becomes a space, the ESC byte is dropped, trailing whitespace is trimmed,
    // and line numbers count comment and blank lines.
    const ParsedPortsFile parsed = ParsePortsFile("\xEF\xBB\xBF# the lab's instruments\r\n"
                                                  "COM5 rfc2217://lab-pc:4001 Bench 3 # left\r\n"
                                                  "\n"
                                                  "   \t\n"
                                                  "  com200\tsocket://192.168.1.20:7002\n"
                                                  "COM6 RFC2217://[fe80::1]:65535   \t \n"
                                                  "  # COM7 socket://x:1\n"
                                                  "COM255 socket://a_b.example:1 tab\there\x1b[2J");
    EXPECT_TRUE(parsed.problems.empty());
    EXPECT_EQ(Entries(parsed),
              (std::vector<Entry>{{5, "rfc2217://lab-pc:4001", "Bench 3 # left", 2},
                                  {200, "socket://192.168.1.20:7002", "", 5},
                                  {6, "rfc2217://[fe80::1]:65535", "", 6},
                                  {255, "socket://a_b.example:1", "tab here[2J", 8}}));
}

TEST(PortsFile, DeviceLinesGiveTheirPathOrUsbFormAsWritten) {
    // Device lines keep their text exactly as written, including case, since USB: stays
    // upper-case. They fill device and leave url empty, and Address() then gives the device. A
    // '..' inside a name, as in ttyUSB0..1, does not climb a folder and is accepted.
    const ParsedPortsFile parsed = ParsePortsFile(
        "COM40 /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0 Bench 3 driver\n"
        "COM41 usb:A12345\n"
        "COM42 USB:0403:6001\tspare\n"
        "COM43 \\\\.\\COM5\n"
        "COM44 /dev/ttyUSB0..1\n");
    EXPECT_TRUE(parsed.problems.empty());
    const struct {
        int number;
        const char *device;
        const char *description;
    } expected[] = {
        {40, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0", "Bench 3 driver"},
        {41, "usb:A12345", ""},
        {42, "USB:0403:6001", "spare"},
        {43, "\\\\.\\COM5", ""},
        {44, "/dev/ttyUSB0..1", ""},
    };
    // ASSERT rather than EXPECT, so that the loop below never indexes past the end of entries.
    ASSERT_EQ(parsed.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PortsFileEntry &entry = parsed.entries[i];
        EXPECT_EQ(entry.number, expected[i].number);
        EXPECT_EQ(entry.url, "");
        EXPECT_EQ(entry.device, expected[i].device);
        EXPECT_EQ(entry.Address(), expected[i].device);
        EXPECT_EQ(entry.description, expected[i].description);
    }
}

// Reasons are matched as substrings, so each case pins down only the part it lists. An overflowing
// TCP port is reported as out of range, not as a non-number. The 100-letter URL is quoted as its
// first 60 characters, scheme included, followed by '...'.
TEST(PortsFile, MalformedLinesAreSkippedWithTheirNumberAndReason) {
    const struct {
        std::string line;
        std::string reason; // a part of it
    } cases[] = {
        {"COM0 rfc2217://h:1", "'COM0' is not a port name: use COM1 to COM255"},
        {"COM256 rfc2217://h:1", "'COM256' is not a port name"},
        {"COM05 rfc2217://h:1", "'COM05' is not a port name"},
        {"5 rfc2217://h:1", "'5' is not a port name"},
        {"COM5x rfc2217://h:1", "'COM5x' is not a port name"},
        {"COM5", "COM5 has no URL, device path or usb: form"},
        {"COM5 ttyUSB0", "'ttyUSB0' is not a network port: use rfc2217://HOST:PORT"},
        {"COM5 dev/ttyUSB0", "'dev/ttyUSB0' is not a network port"},
        {"COM5 /dev/serial/../../etc/passwd", "climbs out of its folder with '..'"},
        {"COM5 /dev/..", "climbs out of its folder with '..'"},
        {"COM5 \\\\.\\..\\x", "climbs out of its folder with '..'"},
        {"COM5 usb:", "'usb:' names no adapter: use usb:SERIAL or usb:VID:PID"},
        {"COM5 telnet://h:23", "'telnet://h:23' is not a network port"},
        {"COM5 rfc2217://:4001", "names no host"},
        {"COM5 rfc2217://host", "names no TCP port"},
        {"COM5 rfc2217://host:", "names no TCP port"},
        {"COM5 rfc2217://host:0", "the TCP port must be from 1 to 65535"},
        {"COM5 rfc2217://host:65536", "the TCP port must be from 1 to 65535"},
        {"COM5 rfc2217://host:99999999999999999999", "the TCP port must be from 1 to 65535"},
        {"COM5 rfc2217://host:-1", "the TCP port must be a number"},
        {"COM5 rfc2217://host:4001/path", "the TCP port must be a number, with nothing after it"},
        {"COM5 rfc2217://user@host:4001", "has a host that is neither a name nor an address"},
        {"COM5 socket://::1:4001", "has a host that is neither a name nor an address"},
        {"COM5 socket://[::1", "unclosed '['"},
        {"COM5 socket://[]:1", "no valid address between '[' and ']'"},
        {"COM5 socket://[::1]4001", "a ':' and the TCP port must follow the host"},
        {"COM\x1b[2J rfc2217://h:1", "'COM\\x1b[2J' is not a port name"},
        {"COM5 rfc2217://" + std::string(100, 'a'), "'rfc2217://" + std::string(50, 'a') + "...'"},
    };
    for (const auto &c : cases) {
        const ParsedPortsFile parsed = ParsePortsFile("COM1 socket://ok:1\n" + c.line + "\n");
        ASSERT_EQ(parsed.problems.size(), 1u) << c.line;
        EXPECT_EQ(parsed.problems[0].line, 2) << c.line;
        EXPECT_NE(parsed.problems[0].reason.find(c.reason), std::string::npos)
            << c.line << " -> " << parsed.problems[0].reason;
        EXPECT_EQ(parsed.problems[0].reason.find('\x1b'), std::string::npos);
        ASSERT_EQ(parsed.entries.size(), 1u) << c.line;
        EXPECT_EQ(parsed.entries[0].number, 1);
    }
}

TEST(PortsFile, ATooLongLineIsNamedAndTheLinesAfterItCount) {
    // The padding alone is kMaxPortsFileLineBytes long, so the line is certainly over the limit.
    // Its copy behind '#' is over the limit too, yet it yields no problem, so an over-long comment
    // line is skipped without a report.
    const std::string longLine = "COM3 socket://long:1 " + std::string(kMaxPortsFileLineBytes, 'x');
    const ParsedPortsFile parsed =
        ParsePortsFile(longLine + "\n# " + longLine + "\nCOM4 socket://next:1 after it\n");
    // COM4 is still numbered 3, so skipped long lines keep the line count in step.
    EXPECT_EQ(Entries(parsed), (std::vector<Entry>{{4, "socket://next:1", "after it", 3}}));
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0].line, 1);
    EXPECT_EQ(parsed.problems[0].reason, "longer than 4096 bytes");
}

TEST(PortsFile, ANumberNamedTwiceKeepsItsFirstLine) {
    const ParsedPortsFile parsed =
        ParsePortsFile("COM5 socket://a:1\nCOM6 socket://b:2\ncom5 rfc2217://c:3 other\n");
    EXPECT_EQ(Entries(parsed),
              (std::vector<Entry>{{5, "socket://a:1", "", 1}, {6, "socket://b:2", "", 2}}));
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0].line, 3);
    EXPECT_EQ(parsed.problems[0].reason, "COM5 is named on line 1 already");
}

TEST(PortsFile, EmptyTextAndCommentsGiveNothing) {
    // Empty text, blank lines, a comment with no trailing newline and a bare '#' between CRLFs all
    // give neither entries nor problems.
    for (const char *text : {"", "\n\n", "# only a comment", "\r\n#\r\n"}) {
        const ParsedPortsFile parsed = ParsePortsFile(text);
        EXPECT_TRUE(parsed.entries.empty()) << text;
        EXPECT_TRUE(parsed.problems.empty()) << text;
    }
}

} // namespace
} // namespace pelmora
