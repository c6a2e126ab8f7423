// Network ports against small scripted servers on 127.0.0.1, one for each way real device
// servers behave: what the open sends, which answers it takes, what it drops, and why it fails.
#include "serial/network/NetworkPort.h"
#include "serial/ComPort.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestNetworkClock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pelmora {
namespace {

using namespace std::string_literals;
using test::ScriptedServer;
using test::ServerPeer;
using test::TestNetworkClock;

// IAC SB 44 value IAC SE
std::string Sb(const std::string &value) {
    // Wraps a value as a COM port sub-negotiation whose first byte is the command code; for
    // example, Sb("\x05\x01"s) appears in the trace test below as "sent SET-CONTROL 1".
    return "\xff\xfa\x2c"s + value + "\xff\xf0"s;
}

// The four rate bytes go most significant first: 0x00009600 is 38400 and, on the next line,
// 0x00002580 is 9600.
const std::string kRate38400 = "\x00\x00\x96\x00"s;
const std::string kRate9600 = "\x00\x00\x25\x80"s;
// What ser2net offers on connect.
const std::string kSer2netGreeting =
    "\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01\xff\xfe\x01\xff\xfd\x00\xff\xfb\x00\xff\xfd\x2c"s;
// Server codes are the client's plus 100, so 0x6b (107) is the modem-state notification, here with
// state 0; the trace test shows the client logs no line for it.
const std::string kNotifyModemState = Sb("\x6b\x00"s);
// The answer to PURGE-DATA 3: the client's code 0x0c (12) plus 100 is 0x70, which the trace shows
// as "answer PURGE-DATA 3".
const std::string kPurgeAnswer = Sb("\x70\x03"s);

// How a scripted RFC 2217 server answers the open.
struct ServerWays {
    std::string greeting = kSer2netGreeting;
    // Only the value is set here; ServeOpen puts the code 0x65 in front, so any value but the
    // asked rate makes the answer disagree with the request.
    std::string rateAnswer = kRate38400; // the value after the answer's code
    // When false, the three SET-CONTROL answers (0x69 with 1, 8 and 11) are left out, and the open
    // is still expected to succeed.
    bool answerModemLines = true;
    std::string beforeAnswers;     // sent before the answers (NOTIFY, a banner)
    std::string beforePurgeAnswer; // data sent just before the purge's answer
    // When false, the purge is never answered; the "no purge answer" case still expects the open
    // to succeed.
    bool answerPurge = true;
    std::string afterPurgeAnswer; // sent with the purge's answer
};

// The server's side of an open at `rate` (4 bytes); false when the client did not send what
// an open sends.
bool ServeOpen(ServerPeer &peer, const ServerWays &ways, const std::string &rate = kRate38400) {
    // The greeting goes out at once, before the client has sent anything.
    peer.Send(ways.greeting);
    // Checks the client's requests in the order the trace test lists them: the offer of COM port
    // control, SET-BAUDRATE with `rate`, SET-DATASIZE 8, SET-PARITY 1, SET-STOPSIZE 1 and
    // SET-CONTROL 1, 8 and 11. If one is not seen, no answer is sent at all.
    if (!peer.Expect("\xff\xfb\x2c"s) || !peer.Expect(Sb("\x01"s + rate)) ||
        !peer.Expect(Sb("\x02\x08"s)) || !peer.Expect(Sb("\x03\x01"s)) ||
        !peer.Expect(Sb("\x04\x01"s)) || !peer.Expect(Sb("\x05\x01"s)) ||
        !peer.Expect(Sb("\x05\x08"s)) || !peer.Expect(Sb("\x05\x0b"s))) {
        return false;
    }
    // The answers come in another order than the requests, with the rate last and a notification
    // in between, so a passing open matches answers by code, not by position.
    std::string answers = ways.beforeAnswers + Sb("\x64ser2net \x1b[2J"s) + Sb("\x66\x08"s) +
                          kNotifyModemState + Sb("\x67\x01"s) + Sb("\x68\x01"s) +
                          Sb("\x65"s + ways.rateAnswer);
    if (ways.answerModemLines) {
        answers += Sb("\x69\x01"s) + Sb("\x69\x08"s) + Sb("\x69\x0b"s);
    }
    peer.Send(answers);
    // PURGE-DATA 3 is expected only after all the answers, as in the trace.
    if (!peer.Expect(Sb("\x0c\x03"s))) {
        return false;
    }
    // Data here is what the instrument sent at the open; the identify cases read only the reply
    // afterwards, so the client drops it.
    peer.Send(ways.beforePurgeAnswer + (ways.answerPurge ? kPurgeAnswer : "") +
              ways.afterPurgeAnswer);
    return true;
}

// Serves an open, then answers "*IDN?\r\n" with a reply holding 0xFF (doubled on the wire).
ScriptedServer::Script OpenAndIdentify(const ServerWays &ways) {
    return [ways](ServerPeer &peer) {
        // Prints everything the client sent, to show where the open went off.
        ASSERT_TRUE(ServeOpen(peer, ways)) << testing::PrintToString(peer.Received());
        // Marks where the open ends so the check below sees only what came after it.
        const std::size_t openEnd = peer.Received().size();
        // The client's single 0xFF data byte arrives doubled, as Telnet escapes a data byte equal
        // to IAC.
        ASSERT_TRUE(peer.Expect("*IDN?\r\n\xff\xff"s));
        // Nothing but the data came after the open.
        EXPECT_EQ(peer.Received().substr(openEnd), "*IDN?\r\n\xff\xff"s);
        // The two 0xFF bytes on the wire come out as one, so the client reads "Tamrik \xff", with
        // the line end not included.
        peer.Send("Tamrik \xff\xff\r\n"s);
        peer.ExpectEnd();
    };
}

TEST(NetworkPortTest, OpensThroughTheWaysOfRealServers) {
    struct Case {
        const char *name;
        ServerWays ways;
    };
    // Builds a default ServerWays and applies one change, so each case states only how it differs
    // from ser2net.
    const auto with = [](auto change) {
        ServerWays ways;
        change(ways);
        return ways;
    };
    const std::vector<Case> cases{
        {"ser2net", {}},
        {"no answer to DTR and RTS", with([](ServerWays &w) { w.answerModemLines = false; })},
        {"a longer rate answer",
         with([](ServerWays &w) { w.rateAnswer = kRate38400 + "\x00\x00\x00\x00"s; })},
        {"a Cisco index", with([](ServerWays &w) { w.rateAnswer = "\x0c"s; })},
        {"a banner before the purge", with([](ServerWays &w) {
             // Plain text ahead of the Telnet greeting, which the open has to get past.
             w.greeting = "\r\nser2net port 7001\r\n"s + kSer2netGreeting;
             w.beforePurgeAnswer = "Tamrik banner\r\n";
         })},
        {"no purge answer", with([](ServerWays &w) {
             w.beforePurgeAnswer = "late banner\r\n";
             w.answerPurge = false;
         })},
        {"NOTIFY between answers", with([](ServerWays &w) {
             // Notifications (modem state, and 0x6a, line state) arrive ahead of the answers; the
             // open has to skip them and keep waiting.
             w.beforeAnswers = kNotifyModemState + Sb("\x6a\x60"s);
             w.afterPurgeAnswer = kNotifyModemState;
         })},
        {"WILL instead of DO (pyserial's server)", with([](ServerWays &w) {
             w.greeting = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x00\xff\xfb\x2c"s;
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(OpenAndIdentify(c.ways));
        TestNetworkClock clock;
        CComPort port(clock.Backend(), clock.Clock());
        // 38400 is the rate ServeOpen expects by default; on failure the message names why.
        ASSERT_TRUE(port.Open(server.Url("rfc2217").c_str(), 38400))
            << DescribeOpenError(port.LastOpenError(), server.Url("rfc2217"));
        // The query, then one 0xFF data byte that the server expects escaped.
        port.Send("*IDN?\r\n");
        port.SendByte(0xff);
        EXPECT_EQ(port.ReadLine(2000), "Tamrik \xff");
        EXPECT_TRUE(port.IsOpen());
    }
}

TEST(NetworkPortTest, FailedOpensSayWhy) {
    struct Case {
        const char *name;
        ScriptedServer::Script script;
        OpenErrorKind kind;
        std::string detail;
    };
    const std::vector<Case> cases{
        {"a rate other than asked",
         [](ServerPeer &peer) {
             ServerWays ways;
             ways.rateAnswer = kRate9600;
             // Its result is left unchecked: the server completes the open but answers 9600 to a
             // request for 38400.
             ServeOpen(peer, ways);
         },
         OpenErrorKind::SettingsRefused, "38400 baud asked, the server set 9600"},
        {"a raw port",
         [](ServerPeer &peer) {
             // Waits for the client's offer, then answers with plain text, as a raw port does.
             peer.Expect("\xff\xfb\x2c"s);
             peer.Send("ERROR 102\r\n");
             peer.ExpectEnd(5000);
         },
         OpenErrorKind::NotRfc2217,
         "the server never offered COM port control, and sent \"ERROR 102\\r\\n\""},
        {"a server that never speaks", [](ServerPeer &peer) { peer.ExpectEnd(5000); },
         OpenErrorKind::NotRfc2217, "the server accepted the connection but said nothing for 3 s"},
        {"a server that refuses the option",
         [](ServerPeer &peer) {
             // IAC DONT for option 44: the client's offer is refused.
             peer.Send("\xff\xfe\x2c"s);
             peer.ExpectEnd(5000);
         },
         OpenErrorKind::NotRfc2217, "the server refused COM port control"},
        {"a server that closes during the open",
         [](ServerPeer &peer) {
             peer.Send(kSer2netGreeting);
             // Returns after the last SET-CONTROL without answering, so the connection closes
             // while the rate answer is awaited.
             peer.Expect(Sb("\x05\x0b"s));
         },
         OpenErrorKind::LinkLost, "while the rate was being set"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        TestNetworkClock clock;
        CComPort port(clock.Backend(), clock.Clock());
        EXPECT_FALSE(port.Open(server.Url("rfc2217").c_str(), 38400));
        EXPECT_EQ(port.LastOpenError().kind, c.kind);
        EXPECT_EQ(port.LastOpenError().detail, c.detail);
    }
}

// Sends `first`, then `again` over and over until the client goes.
ScriptedServer::Script Flood(const std::string &first, const std::string &again) {
    return [first, again](ServerPeer &peer) {
        std::string burst;
        // Builds a burst of at least 16384 bytes; for example, 3277 copies of "data " make 16385
        // bytes.
        while (burst.size() < 16384) {
            burst += again;
        }
        // `first` goes out once; the flood starts only if it was sent, and a burst is repeated
        // until a send fails.
        if (peer.Send(first)) {
            while (peer.Send(burst)) {
            }
        }
    };
}

// However a server floods or loops, an open ends within its bound, and says why.
TEST(NetworkPortTest, OpensEndInTimeWhateverTheServerSends) {
    struct Case {
        const char *name;
        ScriptedServer::Script script;
        OpenErrorKind kind;
        std::string detail; // its start
    };
    // Repeated offers and withdrawals are reported as a loop naming the option, and data without
    // an offer as no RFC 2217 server. After an offer, data or notifications with no answer end as
    // NoAnswer.
    const std::vector<Case> cases{
        {"an option offered and withdrawn without end", Flood("", "\xff\xfb\x01\xff\xfc\x01"s),
         OpenErrorKind::NotRfc2217, "the server asked about option 1 again and again"},
        {"an accepted option asked and withdrawn without end",
         Flood("", "\xff\xfd\x00\xff\xfe\x00"s), OpenErrorKind::NotRfc2217,
         "the server asked about BINARY again and again"},
        {"an endless stream of data", Flood("", "data "), OpenErrorKind::NotRfc2217,
         "the server never offered COM port control, and sent \"data data "},
        {"an endless stream after offering COM port control", Flood(kSer2netGreeting, "data "),
         OpenErrorKind::NoAnswer, "no answer to the rate of 38400 baud"},
        {"notifications without end instead of answers", Flood(kSer2netGreeting, kNotifyModemState),
         OpenErrorKind::NoAnswer, "no answer to the rate of 38400 baud"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        // The port waits on the test clock, and the bound below is checked on that clock.
        TestNetworkClock clock;
        CComPort port(clock.Backend(), clock.Clock());
        EXPECT_FALSE(port.Open(server.Url("rfc2217").c_str(), 38400));
        EXPECT_EQ(port.LastOpenError().kind, c.kind);
        // Only the start is compared, since the detail goes on to quote more of what the flood
        // sent.
        EXPECT_TRUE(port.LastOpenError().detail.starts_with(c.detail))
            << port.LastOpenError().detail;
        // The documented bound, counted on the port's clock.
        EXPECT_LE(clock.Elapsed(), network_bounds::kRfc2217Open);
    }
}

// A server that serves another client says so and closes the connection: ser2net offers
// COM port control first on an RFC 2217 port.
TEST(NetworkPortTest, APortInUseAtTheServerIsSaidSo) {
    const std::string inUse = "Port already in use\r\n";
    // The same text after the ser2net offers, alone on an rfc2217 URL, and on a socket URL; each
    // is expected as InUseAtServer.
    const struct {
        const char *scheme;
        std::string greeting;
    } cases[] = {{"rfc2217", kSer2netGreeting}, {"rfc2217", ""}, {"socket", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme + std::string(c.greeting.empty() ? "" : " with offers"));
        // The script sends the text and returns, so the connection closes right after it.
        ScriptedServer server([&](ServerPeer &peer) { peer.Send(c.greeting + inUse); });
        TestNetworkClock clock;
        CComPort port(clock.Backend(), clock.Clock());
        EXPECT_FALSE(port.Open(server.Url(c.scheme).c_str(), 38400));
        EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::InUseAtServer);
        EXPECT_EQ(port.LastOpenError().detail, "the server said \"Port already in use\\r\\n\"");
    }
}

// A raw TCP server that closes the connection at once leaves nothing to talk to.
TEST(NetworkPortTest, ARawServerThatClosesAtOnceIsALostLink) {
    // An empty script: the connection closes as soon as it is accepted.
    ScriptedServer server([](ServerPeer &) {});
    TestNetworkClock clock;
    CComPort port(clock.Backend(), clock.Clock());
    EXPECT_FALSE(port.Open(server.Url("socket").c_str(), 38400));
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::LinkLost);
    EXPECT_EQ(port.LastOpenError().detail, "at once");
}

// A name service that takes its time: the lookup of kSlowHost waits until the test lets it
// go on (or half a minute), then gives the addresses of 127.0.0.1. Every other name goes to the
// C library's own lookup.
constexpr const char *kSlowHost = "slow-lookup.invalid";
// Set by the test to let the held lookup go on; the lookup reads it while the open has already
// returned.
std::atomic<bool> g_slowLookupGoesOn{false};
// Counts finished lookups of kSlowHost, so the test can wait for the one the open left behind.
std::atomic<int> g_slowLookupsDone{0};

} // namespace
} // namespace pelmora

// Defined in the test program with C linkage, this takes the place of the C library's getaddrinfo
// for callers in the process; RTLD_NEXT finds the library's own to hand on to.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                           addrinfo **found) {
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    // A static local is initialised once, even when several threads call first.
    static const auto real = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    // A null node or any other name goes straight to the real lookup.
    if (node == nullptr || std::string_view(node) != pelmora::kSlowHost) {
        return real(node, service, hints, found);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms and goes on after 30 s at the latest.
    while (!pelmora::g_slowLookupGoesOn && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The caller's service and hints are kept; only the name is swapped for 127.0.0.1.
    const int result = real("127.0.0.1", service, hints, found);
    // Counted after the real lookup returns, so a count of 1 means the left-behind lookup has
    // ended.
    ++pelmora::g_slowLookupsDone;
    return result;
}

namespace pelmora {
namespace {

// An open does not wait for a name service longer than the connect may take; the lookup it
// leaves behind finishes by itself later, and its addresses are freed.
TEST(NetworkPortTest, ASlowNameLookupEndsWithinTheConnectBound) {
    // A default port rather than the test clock: the lookup blocks in real time, so the bound is
    // measured with steady_clock.
    CComPort port;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.Open(("socket://"s + kSlowHost + ":7001").c_str(), 38400));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::NameNotResolved);
    EXPECT_EQ(port.LastOpenError().detail, "the lookup took longer than the time allowed");
    // kConnect is taken as milliseconds, with 2000 ms added for scheduling.
    EXPECT_LT(took, std::chrono::milliseconds(network_bounds::kConnect + 2000));

    // Lets the abandoned lookup end, then waits up to 10 s for it.
    g_slowLookupGoesOn = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_slowLookupsDone == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Exactly one lookup of the slow name took place, so the open did not retry it.
    EXPECT_EQ(g_slowLookupsDone, 1);
}

TEST(NetworkPortTest, FailedConnectionsSayWhy) {
    TestNetworkClock clock;
    CComPort port(clock.Backend(), clock.Clock());
    // Nothing listens on this port, so the connect is expected to be refused.
    const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(test::FreeTcpPort());
    EXPECT_FALSE(port.Open(nobody.c_str(), 38400));
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::ConnectionRefused);
    // Names under .invalid never resolve; this name goes to the real lookup.
    EXPECT_FALSE(port.Open("socket://no-such-host.invalid:7001", 38400));
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::NameNotResolved);
    // An address with no port number counts as a bad port name.
    EXPECT_FALSE(port.Open("rfc2217://127.0.0.1", 38400));
    EXPECT_EQ(port.LastOpenError().kind, OpenErrorKind::BadPortName);
}

TEST(NetworkPortTest, AServerClosingMidLineIsALostLink) {
    ScriptedServer server([](ServerPeer &peer) {
        ASSERT_TRUE(ServeOpen(peer, {}));
        ASSERT_TRUE(peer.Expect("*IDN?\r\n"));
        // Part of a line, then the script returns and the connection closes mid-line.
        peer.Send("Tamr");
    });
    TestNetworkClock clock;
    CComPort port(clock.Backend(), clock.Clock());
    ASSERT_TRUE(port.Open(server.Url("rfc2217").c_str(), 38400));
    port.Send("*IDN?\r\n");
    // The partial line is still handed over, and the lost link leaves the port closed.
    EXPECT_EQ(port.ReadLine(300), "Tamr");
    EXPECT_FALSE(port.IsOpen());
}

TEST(NetworkPortTest, HoldsDataBackWhileTheServerSuspendsTheFlow) {
    ScriptedServer server([](ServerPeer &peer) {
        ServerWays ways;
        // Code 0x6c (108) tells the client to suspend sending; it goes out together with the purge
        // answer.
        ways.afterPurgeAnswer = Sb("\x6c"s);
        ASSERT_TRUE(ServeOpen(peer, ways));
        const std::size_t openEnd = peer.Received().size();
        // Nothing may arrive within 300 ms while sending is suspended.
        EXPECT_FALSE(peer.Expect("A", 300)) << "data sent while suspended";
        // 0x6d (109) resumes the flow, and the held data then has to arrive once.
        peer.Send(Sb("\x6d"s));
        EXPECT_TRUE(peer.Expect("A\r\n"));
        EXPECT_EQ(peer.Received().substr(openEnd), "A\r\n");
        peer.ExpectEnd();
    });
    TestNetworkClock clock;
    CComPort port(clock.Backend(), clock.Clock());
    ASSERT_TRUE(port.Open(server.Url("rfc2217").c_str(), 38400));
    // Sent right after the open, while the server has the flow suspended.
    port.Send("A\r\n");
}

TEST(NetworkPortTest, ChangesTheRateOnTheOpenConnection) {
    ScriptedServer server([](ServerPeer &peer) {
        ServerWays ways;
        // Instrument output at the old rate, ahead of the open's purge answer.
        ways.beforePurgeAnswer = "at 38400\r\n";
        ASSERT_TRUE(ServeOpen(peer, ways));
        ASSERT_TRUE(peer.Expect(Sb("\x01"s + kRate9600)));
        // More text at the old rate comes before the answer to the new rate.
        peer.Send("late at 38400\r\n" + Sb("\x65"s + kRate9600));
        // Only the server's buffer of what the instrument sent: the lines sent at 38400 go on.
        ASSERT_TRUE(peer.Expect(Sb("\x0c\x01"s)));
        // Text before the purge answer is discarded; only what follows it reaches the reader.
        peer.Send("dropped\r\n" + Sb("\x70\x01"s) + "at 9600\r\n");
        peer.ExpectEnd();
    });
    TestNetworkClock clock;
    auto backend = clock.Backend();
    OpenError error;
    // Uses the backend's device directly, since ChangeRate is called on it.
    auto device = backend->Open(server.Url("rfc2217"), 38400, error);
    ASSERT_NE(device, nullptr) << error.detail;
    // Done here means the rate changed on the same connection; the connection count at the end
    // confirms it.
    EXPECT_EQ(device->ChangeRate(9600, error), RateChange::Done) << error.detail;
    device->WaitForInput(std::chrono::steady_clock::now() + std::chrono::seconds(2));
    std::string heard(64, '\0');
    const ReadResult waiting = device->BytesWaiting();
    // Reads what is waiting with a timeout of 0 and shrinks the buffer to the count read.
    heard.resize(static_cast<std::size_t>(device->Read(heard.data(), waiting.count, 0).count));
    // None of the 38400 lines and none of the text before the purge answer are read.
    EXPECT_EQ(heard, "at 9600\r\n");
    device.reset();
    EXPECT_EQ(server.Connections(), 1);
}

TEST(NetworkPortTest, RawPortsPassBytesAsTheyAre) {
    ScriptedServer server([](ServerPeer &peer) {
        // The 0xFF arrives single, because a socket URL passes bytes without Telnet escaping.
        ASSERT_TRUE(peer.Expect("*IDN?\r\n\xff"s));
        EXPECT_EQ(peer.Received(), "*IDN?\r\n\xff"s);
        // These bytes look like Telnet but are data; 0x2c reads as ','.
        peer.Send("\xff\xfd\x2c"
                  "banner\r\n"s);
        peer.ExpectEnd();
    });
    TestNetworkClock clock;
    CComPort port(clock.Backend(), clock.Clock());
    ASSERT_TRUE(port.Open(server.Url("socket").c_str(), 38400));
    port.Send("*IDN?\r\n");
    port.SendByte(0xff);
    // No Telnet here: the server's bytes are the instrument's, whatever they are.
    EXPECT_EQ(port.ReadLine(2000), "\xff\xfd,banner"s);
}

TEST(NetworkPortTest, TraceShowsTheNetworkEvents) {
    ScriptedServer server([](ServerPeer &peer) {
        ServerWays ways;
        // With the SET-CONTROL answers left out, the trace has no "answer SET-CONTROL" line.
        ways.answerModemLines = false;
        ASSERT_TRUE(ServeOpen(peer, ways));
        peer.ExpectEnd();
    });
    std::string trace;
    {
        // Scoped to this block so that the port's closing lines are in the trace before it is
        // compared.
        TestNetworkClock clock;
        CComPort port(clock.Backend(), clock.Clock());
        // Both are set before Open, so the open's events are recorded.
        port.m_bTrace = true;
        port.SetTraceSink([&trace](std::string_view text) { trace += text; });
        ASSERT_TRUE(port.Open(server.Url("rfc2217").c_str(), 38400));
    }
    const std::string url = server.Url("rfc2217");
    // The expected trace shows that the notification among the answers gives no line and that the
    // signature's escape byte is shown escaped.
    EXPECT_EQ(trace, "Network: connected to 127.0.0.1 port " + std::to_string(server.Port()) +
                         ".\r\n"
                         "Network: options agreed: BINARY, SGA, COM-PORT-OPTION.\r\n"
                         "Network: sent SIGNATURE \"\".\r\n"
                         "Network: sent SET-BAUDRATE 38400.\r\n"
                         "Network: sent SET-DATASIZE 8.\r\n"
                         "Network: sent SET-PARITY 1.\r\n"
                         "Network: sent SET-STOPSIZE 1.\r\n"
                         "Network: sent SET-CONTROL 1.\r\n"
                         "Network: sent SET-CONTROL 8.\r\n"
                         "Network: sent SET-CONTROL 11.\r\n"
                         "Network: server signature \"ser2net \\x1b[2J\".\r\n"
                         "Network: answer SET-DATASIZE 8.\r\n"
                         "Network: answer SET-PARITY 1.\r\n"
                         "Network: answer SET-STOPSIZE 1.\r\n"
                         "Network: answer SET-BAUDRATE 38400.\r\n"
                         "Network: sent PURGE-DATA 3.\r\n"
                         "Network: answer PURGE-DATA 3.\r\n" +
                         url +
                         " opened at 38400 baud.\r\n"
                         "Network: connection closed.\r\n"
                         "COM port closed.\r\n");
}

} // namespace
} // namespace pelmora
