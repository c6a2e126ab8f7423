// Port numbers above the port names: local devices keep their numbers, the ports files give the
// rest, the user's file before the machine's; which files those are.
#include "serial/ports/PortMap.h"
#include "serial/ports/PortsFilePaths.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A device folder with COM7 (a pseudo-terminal of the test's own) and two ports files.
class PortMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelmora-portmap-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "ports");
        fs::create_symlink(m_terminal.SlavePath(), m_root / "ports" / "COM7");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Write(const std::string &name, const std::string &text) {
        std::ofstream(m_root / name, std::ios::binary) << text;
        return m_root / name;
    }
    // A map of the test's run: the maps of one test share the URLs the run names.
    PortMap Map(std::vector<PortsFileContents> files) {
        return PortMap(PortNames({(m_root / "ports").string()}), std::move(files), &m_runUrls);
    }

    fs::path m_root;
    RunUrls m_runUrls;
    test::PseudoTerminal m_terminal;
};

TEST_F(PortMapTest, LocalDevicesKeepTheirNumbersAndTheUsersFileWins) {
    const fs::path user = Write("user", "COM7 rfc2217://shadowed:1 taken\n"
                                        "COM9 rfc2217://lab-pc:4001 Bench 3\n");
    const fs::path machine = Write("machine", "COM9 socket://other:2 lost\n"
                                              "COM12 socket://Lab-PC:7002 lab supply\n");
    const PortMap map = Map({ReadPortsFile(user), ReadPortsFile(machine)});
    std::vector<int> present;
    for (int n = 0; n <= 256; ++n) {
        if (map.IsPresent(n)) {
            present.push_back(n);
        }
    }
    EXPECT_EQ(present, (std::vector<int>{7, 9, 12}));

    EXPECT_EQ(map.Address(7), (m_root / "ports" / "COM7").string());
    EXPECT_EQ(map.Url(7), std::nullopt);
    EXPECT_NE(map.Description(7), "taken");
    EXPECT_EQ(map.Address(9), "rfc2217://lab-pc:4001");
    EXPECT_EQ(map.Description(9), "Bench 3");
    EXPECT_EQ(map.Address(12), "socket://Lab-PC:7002");
    EXPECT_EQ(map.Description(12), "lab supply");
    EXPECT_EQ(map.Address(8), (m_root / "ports" / "COM8").string()); // absent: its device path
    EXPECT_EQ(map.Address(256), "");

    const std::vector<ShadowedEntry> shadowed = map.Shadowed();
    ASSERT_EQ(shadowed.size(), 1u);
    EXPECT_EQ(shadowed[0].file, user);
    EXPECT_EQ(shadowed[0].entry.number, 7);
    EXPECT_EQ(shadowed[0].entry.line, 1);
    // So COM7 is claimed twice; COM9, in both files, is the user file's alone.
    EXPECT_EQ(map.ClaimedTwiceText(7),
              "COM7 is claimed twice: by the local device " + (m_root / "ports" / "COM7").string() +
                  " and by line 1 of " + user.string() + " (rfc2217://shadowed:1)");
    for (int n : {8, 9, 12}) {
        EXPECT_FALSE(map.ClaimedTwice(n)) << n;
        EXPECT_EQ(map.ClaimedTwiceText(n), "") << n;
    }

    // A URL stands for its number unless a local device keeps that number.
    EXPECT_EQ(map.NumberForAddress("rfc2217://lab-pc:4001"), 9);
    EXPECT_EQ(map.NumberForAddress("RFC2217://LAB-PC:4001"), 9);
    EXPECT_EQ(map.NumberForAddress("socket://lab-pc:7002"), 12);
    EXPECT_EQ(map.NumberForAddress("rfc2217://lab-pc:4002"), std::nullopt);
    EXPECT_EQ(map.NumberForAddress("socket://other:2"), std::nullopt);
    EXPECT_EQ(map.NumberForAddress("rfc2217://shadowed:1"), std::nullopt);
    EXPECT_EQ(map.NumberForAddress((m_root / "ports" / "COM7").string()), 7);
    // An absent device's path stands for its number only while no URL has that number.
    EXPECT_EQ(map.NumberForAddress((m_root / "ports" / "COM8").string()), 8);
    EXPECT_EQ(map.NumberForAddress((m_root / "ports" / "COM9").string()), std::nullopt);
}

TEST_F(PortMapTest, FilesThatCannotBeReadSayWhyAndGiveNothing) {
    EXPECT_TRUE(ReadPortsFile(m_root / "missing").parsed.problems.empty());
    const struct {
        fs::path path;
        MissingPortsFile missing;
        std::string reason;
    } cases[] = {
        {m_root / "missing", MissingPortsFile::Reported,
         "no such file: PELMORA_PORTS_FILE names a ports file that is not there"},
        {m_root / "ports", MissingPortsFile::Silent,
         "not a regular file, so not read as a ports file"},
        {"/dev/null", MissingPortsFile::Reported,
         "not a regular file, so not read as a ports file"},
    };
    for (const auto &c : cases) {
        const PortsFileContents contents = ReadPortsFile(c.path, c.missing);
        EXPECT_TRUE(contents.parsed.entries.empty());
        ASSERT_EQ(contents.parsed.problems.size(), 1u) << c.path;
        EXPECT_EQ(contents.parsed.problems[0].line, 0);
        EXPECT_EQ(contents.parsed.problems[0].reason, c.reason);
    }
}

TEST_F(PortMapTest, ALongFileKeepsItsWholeLinesAndNamesTheFirstLeftOut) {
    const std::string filler = "# filler\n";
    std::string fits = "COM1 socket://first:1\n";
    while (fits.size() + filler.size() <= kMaxPortsFileBytes - 10) {
        fits += filler;
    }
    const int cutLine = static_cast<int>(std::count(fits.begin(), fits.end(), '\n')) + 1;
    const std::string longLine(kMaxPortsFileBytes, 'x');
    const struct {
        std::string text;
        std::vector<std::string> urls;
        std::vector<PortsFileProblem> problems;
    } cases[] = {
        // The line across the limit is left out whole, with the lines after it.
        {fits + "COM2 socket://cut:1\n",
         {"socket://first:1"},
         {{0, "the ports file is longer than 256 KiB: line " + std::to_string(cutLine) +
                  " and the lines after it are left out"}}},
        // A first line longer than the limit is too long as a line: the file says so.
        {"COM3 " + longLine + "\nCOM4 socket://after:1\n",
         {},
         {{1, "longer than 4096 bytes"},
          {0, "the ports file is longer than 256 KiB: line 2 and the lines after it are left "
              "out"}}},
        // A first line over the line limit alone is skipped, and the rest counts.
        {"COM3 socket://long:1 " + std::string(kMaxPortsFileLineBytes, 'x') +
             "\nCOM4 socket://after:1\n",
         {"socket://after:1"},
         {{1, "longer than 4096 bytes"}}},
    };
    for (const auto &c : cases) {
        const PortsFileContents contents = ReadPortsFile(Write("long", c.text));
        std::vector<std::string> urls;
        for (const PortsFileEntry &entry : contents.parsed.entries) {
            urls.push_back(entry.url);
        }
        EXPECT_EQ(urls, c.urls);
        ASSERT_EQ(contents.parsed.problems.size(), c.problems.size());
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(contents.parsed.problems[i].line, c.problems[i].line);
            EXPECT_EQ(contents.parsed.problems[i].reason, c.problems[i].reason);
        }
    }
}

// A URL given a number stays so for the rest of the run.
TEST_F(PortMapTest, AUrlNamedAloneGetsTheHighestFreeNumberForTheRun) {
    fs::create_symlink(m_terminal.SlavePath(), m_root / "ports" / "COM255");
    const fs::path file = Write("file", "COM254 socket://listed:1 in the file\n");
    PortMap map = Map({ReadPortsFile(file)});

    EXPECT_EQ(map.NumberForUrlOfThisRun("socket://LISTED:01"), 254);
    EXPECT_EQ(map.NumberForUrlOfThisRun("rfc2217://lab-pc:4001"), 253);
    EXPECT_EQ(map.NumberForUrlOfThisRun("RFC2217://Lab-PC:4001"), 253);
    EXPECT_EQ(map.NumberForUrlOfThisRun("rfc2217://lab-pc:4002"), 252);
    EXPECT_EQ(map.NumberForUrlOfThisRun("rfc2217://lab-pc"), std::nullopt);
    EXPECT_EQ(map.NumberForUrlOfThisRun("telnet://lab-pc:23"), std::nullopt);

    // Every map of the run opens the URL at that number, even once a device takes it.
    fs::create_symlink(m_terminal.SlavePath(), m_root / "ports" / "COM253");
    const PortMap later = Map({});
    EXPECT_EQ(later.Address(253), "rfc2217://lab-pc:4001");
    EXPECT_TRUE(later.IsPresent(252));
    EXPECT_EQ(later.Description(252), "");
    EXPECT_EQ(later.NumberForAddress("rfc2217://LAB-PC:4002"), 252);
    EXPECT_TRUE(later.Shadowed().empty());
}

TEST(PortsFilePaths, TheVariableNamesOneFileElseTheUsersAndTheMachines) {
    const test::ScopedEnv home("HOME", "/home/someone");
    {
        const test::ScopedEnv only("PELMORA_PORTS_FILE", "/tmp/ports-for-a-test");
        EXPECT_EQ(PortsFilePaths(), std::vector<fs::path>{"/tmp/ports-for-a-test"});
    }
    const test::ScopedEnv only("PELMORA_PORTS_FILE", "");
    {
        const test::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(PortsFilePaths(),
                  (std::vector<fs::path>{"/cfg/pelmora/ports", "/etc/pelmora/ports"}));
    }
    for (const char *config : {"", "relative/cfg"}) {
        const test::ScopedEnv unusable("XDG_CONFIG_HOME", config);
        EXPECT_EQ(PortsFilePaths(), (std::vector<fs::path>{"/home/someone/.config/pelmora/ports",
                                                           "/etc/pelmora/ports"}))
            << config;
    }
}

} // namespace
} // namespace pelmora
