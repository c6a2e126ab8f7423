// pelmora-cli with a ports file: the network ports it lists, the lines it skips, the entries a
// local device shadows, and which port a number opens.
#include "tests/support/RunProgram.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {
namespace {

using nlohmann::json;
using test::RunCli;
using test::ScopedEnv;
using test::SimProcess;

// The simulator as COM7, and a ports file that also names COM7, names COM9, and has a line
// that is not an entry.
class CliWithPortsFile : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_sim exists before its DeviceDir() is read, and
    // m_file is set before m_portsFile copies it.
    CliWithPortsFile()
        : m_deviceDir("PELMORA_DEVICE_DIR", m_sim.DeviceDir()),
          m_file(m_sim.DeviceDir() + "/ports"), m_portsFile("PELMORA_PORTS_FILE", m_file) {
        std::ofstream(m_file) << "# the lab's network ports\n"
                                 "COM7 rfc2217://127.0.0.1:4007 shadowed one\n"
                                 "COMX socket://127.0.0.1:4001\n"
                                 "COM9 rfc2217://127.0.0.1:4009 Bench 3 supply\n";
    }

    // Declared first so the simulator outlives both ScopedEnv members, which are destroyed before
    // it.
    SimProcess m_sim;
    ScopedEnv m_deviceDir;
    // Must stay above m_portsFile, whose initializer reads it.
    std::string m_file;
    ScopedEnv m_portsFile;
};

TEST_F(CliWithPortsFile, ListShowsNetworkPortsAndNamesSkippedAndShadowedLines) {
    const auto result = RunCli({"list"});
    EXPECT_EQ(result.exitStatus, 0);
    // The cut keeps the newline. If the output had none, find returns npos and npos + 1 wraps to
    // 0, so firstLine is empty and the next check fails.
    const std::string firstLine = result.out.substr(0, result.out.find('\n') + 1);
    // Only the name and device columns of the local port are pinned; its description is left
    // unchecked.
    EXPECT_TRUE(firstLine.starts_with("COM7\t" + m_sim.LinkPath() + "\t")) << result.out;
    // Everything after the local line must be the COM9 entry alone: the shadowed COM7 and the
    // skipped COMX reach only stderr.
    EXPECT_EQ(result.out.substr(firstLine.size()),
              "COM9\trfc2217://127.0.0.1:4009\tBench 3 supply\n");
    // Each problem is reported as "file:line: text", in file order, and the exit status stays 0.
    EXPECT_EQ(result.err, m_file +
                              ":2: COM7 rfc2217://127.0.0.1:4007 is shadowed: the local device " +
                              m_sim.LinkPath() + " keeps the number\n" + m_file +
                              ":3: 'COMX' is not a port name: use COM1 to COM255; line skipped\n");

    const auto asJson = RunCli({"list", "--json"});
    EXPECT_EQ(asJson.exitStatus, 0);
    const json listed = json::parse(asJson.out);
    // Index 0 is the local COM7 and index 1 the file's COM9, as in the text listing.
    ASSERT_EQ(listed["ports"].size(), 2u);
    EXPECT_EQ(listed["ports"][1], json::parse(R"({"port": "COM9",
        "device": "rfc2217://127.0.0.1:4009", "description": "Bench 3 supply"})"));
    // A shadowed entry keeps its URL together with the file and line it came from.
    EXPECT_EQ(listed["shadowed"], json::parse(R"([{"port": "COM7",
        "url": "rfc2217://127.0.0.1:4007", "file": ")" +
                                              m_file + R"(", "line": 2}])"));
    // The skipped reason is the stderr text without its trailing "; line skipped".
    EXPECT_EQ(listed["skipped"], json::parse(R"([{"file": ")" + m_file + R"(", "line": 3,
        "reason": "'COMX' is not a port name: use COM1 to COM255"}])"));
}

// COM7 is both the simulator and line 2 of the file: by number it is refused, by its device
// path or its URL it is what that names; COM9 is the file's alone.
TEST_F(CliWithPortsFile, ANumberClaimedTwiceIsRefusedUntilThePortIsNamedByPathOrUrl) {
    // The same wording must appear in the refusals, in scan's line and in auto's message below.
    const std::string claims = "COM7 is claimed twice: by the local device " + m_sim.LinkPath() +
                               " and by line 2 of " + m_file + " (rfc2217://127.0.0.1:4007)";
    // The number is written as "COM7", as a bare "7" and in lower case; each form must be refused
    // alike, whatever the command.
    const std::vector<std::vector<std::string>> byNumber = {
        {"identify", "COM7"},
        {"identify", "7", "--json"},
        {"reset", "com7", "--erase-saved=no", "--reset-calibration=no"},
        {"mem", "read", "COM7", "100", "--byte"},
    };
    for (const auto &args : byNumber) {
        const auto refused = RunCli(args);
        // Exit status 2 is expected for a refused choice, as distinct from 1 for a port that
        // failed to open.
        EXPECT_EQ(refused.exitStatus, 2) << args[1];
        EXPECT_NE(refused.err.find(claims + "; nothing was opened: name the one to use by its "
                                            "device path or its URL"),
                  std::string::npos)
            << refused.err;
    }

    // The link path names the simulator directly, so it bypasses the claim and succeeds; this is
    // the one identity request the transcript check at the end counts.
    const auto local = RunCli({"identify", m_sim.LinkPath()});
    EXPECT_EQ(local.exitStatus, 0) << local.err;
    // Nothing listens there: the open fails, and names the URL it tried.
    for (const auto &[port, url] : {std::pair{"COM9", "rfc2217://127.0.0.1:4009"},
                                    std::pair{"rfc2217://127.0.0.1:4007", ""}}) {
        const auto network = RunCli({"identify", port});
        EXPECT_EQ(network.exitStatus, 1) << port;
        // For COM9 the error must name its URL. For the bare URL the second value is "", so *url
        // is '\0' and the port argument itself is searched for.
        EXPECT_NE(network.err.find(*url ? url : port), std::string::npos) << network.err;
    }

    // scan names the claims instead of asking COM7, and auto asks no port at all.
    const auto scan = RunCli({"scan"});
    // scan exits 1 because COM7 was reported rather than asked.
    EXPECT_EQ(scan.exitStatus, 1);
    EXPECT_TRUE(scan.out.starts_with("COM7\t" + m_sim.LinkPath() + "\tnot asked: " + claims +
                                     "; name the one to use by its device path or its URL"))
        << scan.out;
    const json scanned = json::parse(RunCli({"scan", "COM7", "--json"}).out);
    EXPECT_EQ(scanned["ports"][0]["outcome"], "claimed-twice");
    EXPECT_EQ(scanned["ports"][0]["error"], claims);

    const auto automatic = RunCli({"identify", "auto"});
    EXPECT_EQ(automatic.exitStatus, 2);
    EXPECT_TRUE(automatic.err.starts_with("pelmora-cli: auto: " + claims + ".\nNothing was asked"))
        << automatic.err;
    const auto automaticJson =
        RunCli({"reset", "auto", "--erase-saved=no", "--reset-calibration=no", "--json"});
    EXPECT_EQ(automaticJson.exitStatus, 2);
    // port is null because auto chose none; the claim is reported under ports.
    EXPECT_EQ(json::parse(automaticJson.out),
              (json{{"port", nullptr},
                    {"outcome", "claimed-twice"},
                    {"ports", {{{"port", "COM7"}, {"error", claims}}}}}));

    // The identity was asked once, through the device path.
    const auto wire = m_sim.Transcript();
    // Transcript lines are "rate\tline" with CR LF written as text. A count of 1 shows that the
    // refused numbers, scan and auto sent nothing.
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "38400\t*IDN?\\r\\n"), 1);
}

TEST_F(CliWithPortsFile, AUrlNoFileNamesIsAPortOfItsOwnAndAMalformedOneIsRefused) {
    // The URL names a free local TCP port, which the test expects nothing to accept, and it is not
    // in the ports file.
    const std::string url = "socket://127.0.0.1:" + std::to_string(test::FreeTcpPort());
    const auto refused = RunCli({"identify", url, "--json"});
    EXPECT_EQ(refused.exitStatus, 1) << refused.err;
    const json object = json::parse(refused.out);
    // The URL is given a number of its own, which the test expects to be COM255.
    EXPECT_EQ(object["port"], "COM255");
    EXPECT_EQ(object["device"], url);
    EXPECT_EQ(object["error_kind"], "connection-refused") << refused.out;

    // A URL with no ":PORT" is refused with exit 2 and quoted back as typed, capitals included.
    const auto malformed = RunCli({"reset", "RFC2217://127.0.0.1", "--erase-saved=no"});
    EXPECT_EQ(malformed.exitStatus, 2);
    EXPECT_NE(malformed.err.find("'RFC2217://127.0.0.1' names no TCP port: add ':PORT'"),
              std::string::npos)
        << malformed.err;
    // Neither command reached the simulator.
    EXPECT_TRUE(m_sim.Transcript().empty());
}

TEST(CliPortsFile, AUrlWhenEveryNumberIsTakenSaysSo) {
    SimProcess sim;
    const std::filesystem::path all = sim.DeviceDir() + "/all";
    std::filesystem::create_directory(all);
    // Links COM1 to COM255, inclusive, so every number is taken by a local device.
    for (int n = 1; n <= 255; ++n) {
        std::filesystem::create_symlink(sim.SlavePath(), all / ("COM" + std::to_string(n)));
    }
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", all.string());
    const auto result = RunCli({"identify", "rfc2217://127.0.0.1:9"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("no port number is free for 'rfc2217://127.0.0.1:9'"),
              std::string::npos)
        << result.err;
    // The refusal comes before any port is opened.
    EXPECT_TRUE(sim.Transcript().empty());
}

// A ports file that PELMORA_PORTS_FILE names but that can't be read is named, and said to be
// the ports file; the local ports are listed all the same.
TEST(CliPortsFile, ANamedFileThatIsMissingOrNoFileIsSaidToBeThePortsFile) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    // A path that does not exist, a directory and a character device; the last two share one
    // reason.
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {sim.DeviceDir() + "/missing",
         "no such file: PELMORA_PORTS_FILE names a ports file that is not there"},
        {sim.DeviceDir(), "not a regular file, so not read as a ports file"},
        {"/dev/null", "not a regular file, so not read as a ports file"},
    };
    for (const auto &c : cases) {
        // Scoped to this iteration, so each case sees only its own path.
        const ScopedEnv portsFile("PELMORA_PORTS_FILE", c.file);
        const auto result = RunCli({"list"});
        EXPECT_EQ(result.exitStatus, 0);
        // Local ports are still listed and the exit status stays 0.
        EXPECT_TRUE(result.out.starts_with("COM7\t")) << result.out;
        EXPECT_EQ(result.err, c.file + ": " + c.reason + "\n");

        const auto asJson = RunCli({"list", "--json"});
        EXPECT_EQ(json::parse(asJson.out)["skipped"],
                  (json{{{"file", c.file}, {"line", 0}, {"reason", c.reason}}}));
    }
}

} // namespace
} // namespace pelmora
