// The port's form picks its backend: URLs never reach the serial ports' checks.
#include "serial/SerialBackend.h"
#include "serial/network/PortUrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora {
namespace {

TEST(PortUrlTest, ParsesTheNetworkForms) {
    struct Case {
        const char *text;
        PortScheme scheme;
        const char *host;
        int port;
    };
    for (const Case &c : std::vector<Case>{
             {"rfc2217://127.0.0.1:7001", PortScheme::Rfc2217, "127.0.0.1", 7001},
             {"RFC2217://lab-box.example:2217", PortScheme::Rfc2217, "lab-box.example", 2217},
             {"socket://[::1]:65535", PortScheme::Socket, "::1", 65535},
             {"socket://h:1", PortScheme::Socket, "h", 1},
         }) {
        std::string problem;
        // problem is only filled when parsing fails, so printing it with the failed assertion
        // shows why a good form was refused.
        const std::optional<PortUrl> url = ParsePortUrl(c.text, problem);
        ASSERT_TRUE(url) << c.text << ": " << problem;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
    }
}

// Each malformed URL must be refused with exactly this reason, which quotes the input. A control
// byte in the host is quoted in escaped form, as \x1b, rather than as the raw byte.
TEST(PortUrlTest, RefusesMalformedUrlsWithTheReason) {
    struct Case {
        const char *text;
        const char *problem;
    };
    for (const Case &c : std::vector<Case>{
             {"telnet://h:23", "'telnet://h:23' is not a network port: use rfc2217://HOST:PORT or "
                               "socket://HOST:PORT"},
             {"rfc2217://h", "'rfc2217://h' names no TCP port: add ':PORT'"},
             {"rfc2217://:7001", "'rfc2217://:7001' names no host"},
             {"rfc2217://h:0", "'rfc2217://h:0': the TCP port must be from 1 to 65535"},
             {"rfc2217://h:7001/x",
              "'rfc2217://h:7001/x': the TCP port must be a number, with nothing after it"},
             {"rfc2217://a\033b:1",
              "'rfc2217://a\\x1bb:1' has a host that is neither a name nor an address"},
             {"socket://[::1", "'socket://[::1' has an unclosed '[' in its host"},
         }) {
        std::string problem;
        // A refusal is an empty optional, which EXPECT_FALSE checks through its conversion to
        // bool.
        EXPECT_FALSE(ParsePortUrl(c.text, problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

// Different spellings of one port reduce to one canonical text. The scheme and host are lowercased
// and leading zeros are dropped from the port, so 02217 becomes 2217. An IPv6 host is lowercased
// and put back inside brackets.
TEST(PortUrlTest, OneSpellingForEachPort) {
    // problem is shared by all three parses; it is only read when an assertion fails.
    std::string problem;
    for (const char *text : {"RFC2217://Lab-Box.Example:02217", "rfc2217://lab-box.example:2217"}) {
        const std::optional<PortUrl> url = ParsePortUrl(text, problem);
        ASSERT_TRUE(url) << problem;
        EXPECT_EQ(CanonicalPortUrl(*url), "rfc2217://lab-box.example:2217") << text;
    }
    const std::optional<PortUrl> v6 = ParsePortUrl("socket://[FE80::1]:7", problem);
    ASSERT_TRUE(v6) << problem;
    EXPECT_EQ(CanonicalPortUrl(*v6), "socket://[fe80::1]:7");
}

TEST(PortUrlTest, TellsUrlsFromDevicePaths) {
    for (const char *url : {"rfc2217://h:1", "socket://h:1", "nonsense://", "a+b.c-d://"}) {
        EXPECT_TRUE(HasUrlForm(url)) << url;
    }
    for (const char *other :
         {"/dev/ttyUSB0", "\\\\.\\COM5", "COM5", "/tmp/a://b", "://h:1", "1x://h", "a b://h"}) {
        EXPECT_FALSE(HasUrlForm(other)) << other;
    }
}

// Records which paths it was asked to open, and opens none.
class RecordingBackend final : public SerialBackend {
public:
    // The vector is held by reference, so it must outlive the backend; both vectors live on the
    // test's stack past every Open.
    explicit RecordingBackend(std::vector<std::string> &opened) : m_opened(opened) {}
    std::unique_ptr<SerialDevice> Open(const std::string &devicePath, int,
                                       OpenError &error) override {
        m_opened.push_back(devicePath);
        // Every Open fails with a recorded error, so the caller always sees nullptr and the vector
        // alone shows where each path went.
        error = {OpenErrorKind::Other, 0, "recorded"};
        return nullptr;
    }

private:
    std::vector<std::string> &m_opened;
};

TEST(PortFormBackendTest, SendsEachFormToItsBackend) {
    std::vector<std::string> device;
    std::vector<std::string> network;
    auto backend = MakePortFormBackend(std::make_unique<RecordingBackend>(device),
                                       std::make_unique<RecordingBackend>(network));
    OpenError error;
    for (const char *path :
         {"/dev/ttyUSB0", "rfc2217://h:1", "socket://h:2", "COM3", "telnet://h:3", "rfc2217://h"}) {
        EXPECT_EQ(backend->Open(path, 38400, error), nullptr);
    }
    EXPECT_EQ(device, (std::vector<std::string>{"/dev/ttyUSB0", "COM3"}));
    EXPECT_EQ(network, (std::vector<std::string>{"rfc2217://h:1", "socket://h:2"}));
    // A malformed URL is refused by its form, not by a device check.
    EXPECT_EQ(error.kind, OpenErrorKind::BadPortName);
    // The description is the parser's own reason with a closing full stop.
    EXPECT_EQ(DescribeOpenError(error, "rfc2217://h"),
              "'rfc2217://h' names no TCP port: add ':PORT'.");
}

} // namespace
} // namespace pelmora
