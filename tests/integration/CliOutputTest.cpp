// pelmora-cli's output for scripts (--json) and for a person following the line (--trace).
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UserTexts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using nlohmann::json;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;
using Args = std::vector<std::string>;

// The identity the simulator answers with by default. Both identify and reset are expected to
// report it.
const std::string kIdentity = "Tamrik Instruments,TLD-4020,SIM0001,1.1.0";

class CliOutput : public ::testing::Test {
protected:
    // The default simulator memory puts the bytes 00 00 C0 3F at address 100. Read least
    // significant first, they form the float 0x3FC00000, which is 1.5, the value mem read --float
    // must return.
    explicit CliOutput(Args simArgs = {"--memory", "100=0000C03F"})
        : m_sim(std::move(simArgs)), m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()) {}

    // Runs the command and parses its standard output, which must be one JSON object alone.
    json RunForJson(const Args &args, int exitStatus = 0) {
        // Standard error is streamed into the failure message, so an unexpected exit status shows
        // why it happened.
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, exitStatus) << result.err;
        // Requiring the text to end in "}\n" catches anything printed after the object.
        EXPECT_TRUE(result.out.ends_with("}\n")) << result.out;
        // Parsing without exceptions turns bad text into a discarded value rather than aborting
        // the test. The is_object check below then reports it with the raw output.
        json parsed = json::parse(result.out, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << result.out;
        return parsed;
    }

    // Declared before m_deviceDir, because members are initialized in declaration order and
    // m_deviceDir's initializer reads m_sim.DeviceDir().
    SimProcess m_sim;
    // Points PELMORA_DEVICE_DIR at the simulator's directory for the fixture's life, so every
    // RunCli in the test finds COM7 there.
    ScopedEnv m_deviceDir;
};

TEST_F(CliOutput, JsonOfEachCommandParses) {
    const json list = RunForJson({"list", "--json"});
    EXPECT_EQ(list["outcome"], "listed");
    ASSERT_EQ(list["ports"].size(), 1u);
    EXPECT_EQ(list["ports"][0]["port"], "COM7");
    EXPECT_EQ(list["ports"][0]["device"], m_sim.LinkPath());
    EXPECT_TRUE(list["ports"][0]["description"].is_string());

    const json identify = RunForJson({"identify", "COM7", "--json"});
    EXPECT_EQ(identify["port"], "COM7");
    EXPECT_EQ(identify["device"], m_sim.LinkPath());
    EXPECT_EQ(identify["rate"], 38400);
    EXPECT_EQ(identify["identity"], kIdentity);
    EXPECT_EQ(identify["outcome"], "identified");
    // One entry per rate tried. The instrument answers at the first rate, 38400, so there is a
    // single entry and nothing was drained.
    EXPECT_EQ(identify["heard"], json::parse(R"([{"rate": 38400, "heard": "identity",
        "reply": "Tamrik Instruments,TLD-4020,SIM0001,1.1.0", "drained": []}])"));

    const json reset =
        RunForJson({"reset", "COM7", "--json", "--erase-saved=yes", "--reset-calibration=no"});
    EXPECT_EQ(reset["outcome"], "reset");
    EXPECT_EQ(reset["message"], test::user_texts::kSuccess);
    EXPECT_EQ(reset["identity"], kIdentity);
    EXPECT_EQ(reset["erase_saved"], true);

    const json read = RunForJson({"mem", "read", "COM7", "100", "--float", "--json"});
    EXPECT_EQ(read["outcome"], "read");
    EXPECT_EQ(read["address"], 100);
    EXPECT_EQ(read["values"], json::array({1.5}));
    // --block=5 reads five bytes starting at 100: the four set by the fixture, then the one at 104
    // as the simulator holds it. They come as plain numbers, not hex text.
    const json block = RunForJson({"mem", "read", "COM7", "100", "--block=5", "--json"});
    EXPECT_EQ(block["values"], json::array({0x00, 0x00, 0xC0, 0x3F, 104}));
}

// A script that parses standard output gets an object for wrong usage too.
TEST_F(CliOutput, UsageErrorsWithJsonAreAnObjectToo) {
    // An empty message means only that "message" is a string is checked, not its wording.
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"reset", "COM7", "--json", "--erase-saved=no"},
         "with --json give --erase-saved and --reset-calibration: no question is asked"},
        {{"frobnicate", "--json"}, "unknown command 'frobnicate'"},
        {{"list", "--json", "extra"}, "list takes no argument but --json"},
        {{"identify", "--json"}, "no port given"},
        {{"identify", "COM7", "--json", "--trace=" + m_sim.DeviceDir()},
         "cannot write the trace to '" + m_sim.DeviceDir() + "': it is a directory"},
        {{"mem", "write", "COM7", "100", "--byte=1", "--json"}, ""},
    };
    for (const auto &c : cases) {
        // Every usage error must exit with 2 and still write a single JSON object to standard
        // output.
        const json object = RunForJson(c.args, 2);
        EXPECT_EQ(object["outcome"], "usage-error") << ::testing::PrintToString(c.args);
        ASSERT_TRUE(object["message"].is_string());
        if (!c.message.empty()) {
            EXPECT_EQ(object["message"], c.message);
        }
    }
    // None of these runs reached the wire, because usage errors are found before the port is
    // opened.
    EXPECT_TRUE(m_sim.Transcript().empty());
}

// Each trace line: the milliseconds since the start, then the event, ended by a line feed.
TEST_F(CliOutput, TraceLinesCarryTheTimeToStandardErrorOrAFile) {
    // regex_match must cover the whole line. The pattern is a right-aligned millisecond count,
    // "ms" followed by two spaces, then one of four kinds of event: open, close, send or receive.
    const std::regex traceLine(
        R"( *\d+ ms  (.* opened at (38400|9600) baud\.|COM port closed\.|Send: .*|Receive: .*))");
    const auto expectTrace = [&traceLine](const std::string &trace) {
        // A carriage return must never appear raw. A sent \r\n shows as the four characters \r\n,
        // as the check for *IDN? below expects.
        EXPECT_EQ(trace.find('\r'), std::string::npos);
        std::istringstream lines(trace);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_TRUE(std::regex_match(line, traceLine)) << line;
        }
        // A floor on the line count, so a trace missing most of its events fails even if each
        // remaining line matches.
        EXPECT_GE(count, 6);
        EXPECT_NE(trace.find("Send: *IDN?\\r\\n\n"), std::string::npos);
        EXPECT_NE(trace.find("Receive: " + kIdentity + "\n"), std::string::npos);
    };
    const auto toStderr = RunCli({"identify", "COM7", "--trace"});
    EXPECT_EQ(toStderr.exitStatus, 0);
    expectTrace(toStderr.err);

    const std::string file = m_sim.DeviceDir() + "/trace.txt";
    // With a file target, the whole trace goes to the file and standard error stays empty.
    const auto toFile = RunCli({"identify", "COM7", "--trace=" + file});
    EXPECT_EQ(toFile.exitStatus, 0);
    EXPECT_EQ(toFile.err, "");
    std::ifstream in(file);
    expectTrace(std::string(std::istreambuf_iterator<char>(in), {}));

    // A trace file in a folder that does not exist is a usage error, exit status 2.
    const auto noFile = RunCli({"identify", "COM7", "--trace=" + m_sim.DeviceDir() + "/no/t"});
    EXPECT_EQ(noFile.exitStatus, 2);
    EXPECT_NE(noFile.err.find("cannot write the trace"), std::string::npos);
}

// A device path is traced as the system writes it: a backslash in it is not doubled.
TEST_F(CliOutput, TheTraceShowsADevicePathAsItIs) {
    // A directory name containing a backslash, linked to the real device directory so COM7 is
    // still found through it.
    const std::string dir = m_sim.DeviceDir() + "/back\\slash";
    std::filesystem::create_directory_symlink(m_sim.DeviceDir(), dir);
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", dir);
    const auto result = RunCli({"identify", "COM7", "--trace"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The opened line must show the path exactly as set, with the backslash appearing once.
    EXPECT_NE(result.err.find(" ms  " + dir + "/COM7 opened at 38400 baud.\n"), std::string::npos)
        << result.err;
}

class CliOutputSilent : public CliOutput {
protected:
    // With --silent the simulator never answers, so identify tries every rate and gives up.
    CliOutputSilent() : CliOutput({"--silent"}) {}
};

TEST_F(CliOutputSilent, JsonOfAnInstrumentNotFound) {
    // Exit status 1 means the instrument was not found. Rate and identity are then null, not
    // missing.
    const json identify = RunForJson({"identify", "COM7", "--json"}, 1);
    EXPECT_EQ(identify["outcome"], "not-found");
    EXPECT_TRUE(identify["rate"].is_null());
    EXPECT_TRUE(identify["identity"].is_null());
    // Both rates are tried in order, 38400 and then 9600, and the second one also heard nothing.
    ASSERT_EQ(identify["heard"].size(), 2u);
    EXPECT_EQ(identify["heard"][1]["rate"], 9600);
    EXPECT_EQ(identify["heard"][1]["heard"], "nothing");
}

} // namespace
} // namespace pelmora

namespace pelmora {
namespace {

// JSON has no number for NaN or the infinities: they come as strings, and the raw bytes keep
// every bit, a NaN's payload included, through a round trip of the JSON text.
TEST(CliJson, FloatsThatJsonCannotHoldKeepTheirBits) {
    const struct {
        // For example, "0000C07F" is the float 0x7FC00000, a quiet NaN. "0100C07F" sets the lowest
        // payload bit, and "00000080" is 0x80000000, negative zero.
        std::string bytes; // as in the instrument's memory, least significant first
        json value;
    } cases[] = {
        {"0000C07F", "NaN"},      {"0100C07F", "NaN"}, // a quiet NaN, and one with a payload
        {"0000807F", "Infinity"}, {"000080FF", "-Infinity"}, {"0000C03F", 1.5}, {"00000080", -0.0},
    };
    Args simArgs;
    // Each case gets its own address, 100 + 4 * i. For example, the third case sits at 108, so no
    // case overlaps another.
    for (size_t i = 0; i < std::size(cases); ++i) {
        simArgs.push_back("--memory");
        simArgs.push_back(std::to_string(100 + 4 * i) + "=" + cases[i].bytes);
    }
    SimProcess sim(simArgs);
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto result =
            RunCli({"mem", "read", "COM7", std::to_string(100 + 4 * i), "--float", "--json"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const json object = json::parse(result.out);
        // Dumping and parsing again checks what survives a round trip of the JSON text, not only
        // the first parse.
        const json again = json::parse(object.dump());
        EXPECT_EQ(again["outcome"], "read");
        EXPECT_EQ(again["values"], json::array({cases[i].value})) << result.out;
        // The raw bytes are what tell the two NaNs apart, since both read as the string "NaN".
        EXPECT_EQ(again["raw"], json::array({cases[i].bytes})) << result.out;
    }
}

// An identity is accepted or not, and every member says the same as the text output does.
TEST(CliJson, AnIdentityWithBytesThatAreNotTextIsOneThingEverywhere) {
    // Both identities hold bytes that are not text. The first is accepted and shown escaped, while
    // the second is reported as not found with "not-text" as what was heard.
    const struct {
        std::string idn;
        int exitStatus;
        std::string outcome;
        std::string heard;
        std::string textShown; // what identify prints for a person
    } cases[] = {
        {"Tamrik\x01,TLD\xff", 0, "identified", "identity", "38400 baud: Tamrik\\x01,TLD\\xff\n"},
        {"ACME\x01,PSU", 1, "not-found", "not-text", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outcome);
        SimProcess sim({"--idn", c.idn});
        const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        // Plain output is checked first, then the JSON run for the same simulator. This makes sure
        // the two agree on the outcome.
        const auto text = RunCli({"identify", "COM7"});
        EXPECT_EQ(text.exitStatus, c.exitStatus);
        EXPECT_EQ(text.out, c.textShown);
        const auto result = RunCli({"identify", "COM7", "--json"});
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        const json object = json::parse(result.out);
        EXPECT_EQ(object["outcome"], c.outcome);
        EXPECT_EQ(object["heard"][0]["heard"], c.heard);
        // Identity and rate are null exactly when identify fails.
        EXPECT_EQ(object["identity"].is_null(), c.exitStatus != 0);
        EXPECT_EQ(object["rate"].is_null(), c.exitStatus != 0);
    }
}

} // namespace
} // namespace pelmora

namespace pelmora {
namespace {

// Nothing from the command line reaches the terminal raw; JSON carries it as it was given.
TEST(CliEscaping, ArgumentsInUsageErrorsAreShownEscaped) {
    // The port holds a terminal escape sequence and a newline, and the option holds a
    // title-setting sequence.
    const std::string port = "COM\x1b[2J\nrm";
    const std::string option = "--\x1b]0;title\x07";
    const struct {
        Args args;
        std::string shown;
        std::string inJson;
    } cases[] = {
        {{"identify", port}, "'COM\\x1b[2J\\nrm' is not a port", "'" + port + "' is not a port"},
        {{"reset", "COM7", option},
         "unknown option '--\\x1b]0;title\\x07'",
         "unknown option '" + option + "'"},
        {{"\x1b[31mred"}, "unknown command '\\x1b[31mred'", "unknown command '\x1b[31mred'"},
    };
    for (const auto &c : cases) {
        const auto text = RunCli(c.args);
        EXPECT_EQ(text.exitStatus, 2);
        EXPECT_NE(text.err.find(c.shown), std::string::npos) << text.err;
        // No raw escape byte may reach standard error, only its \x1b form.
        EXPECT_EQ(text.err.find('\x1b'), std::string::npos);
        Args withJson = c.args;
        withJson.push_back("--json");
        const auto json = RunCli(withJson);
        // The JSON text itself must escape the byte, yet the parsed message below must hold it
        // exactly as given.
        EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << "JSON escapes it as \\u001b";
        EXPECT_NE(json::parse(json.out)["message"].get<std::string>().find(c.inJson),
                  std::string::npos)
            << json.out;
    }
}

// An identity with "µA" is text where the terminal reads UTF-8, and escaped elsewhere.
TEST(CliEscaping, Utf8TextIsShownAsTextWhereTheLocaleIsUtf8) {
    // The literal is split so that 'A' is not read as a further hex digit of \xb5.
    SimProcess sim({"--idn", "Tamrik Instruments,LDC 200 \xc2\xb5"
                             "A,1"});
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    const struct {
        const char *locale;
        std::string shown;
    } cases[] = {
        {"C.UTF-8", "38400 baud: Tamrik Instruments,LDC 200 \xc2\xb5"
                    "A,1\n"},
        {"C", "38400 baud: Tamrik Instruments,LDC 200 \\xc2\\xb5A,1\n"},
    };
    for (const auto &c : cases) {
        // LC_ALL alone decides here whether the UTF-8 bytes are printed as text or escaped.
        const ScopedEnv locale("LC_ALL", c.locale);
        const auto result = RunCli({"identify", "COM7"});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, c.shown) << c.locale;
    }
    // This run comes after the loop, under the surrounding locale. The trace escapes the two bytes
    // regardless of locale.
    const auto traced = RunCli({"identify", "COM7", "--trace"});
    EXPECT_NE(traced.err.find("Receive: Tamrik Instruments,LDC 200 \\xc2\\xb5A,1\n"),
              std::string::npos)
        << "the trace keeps every byte exact";
}

} // namespace
} // namespace pelmora
