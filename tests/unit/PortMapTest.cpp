// Port numbers above the port names: local devices keep their numbers, the ports files give the
// rest, the user's file before the machine's; which files those are.
#include "serial/ports/PortMap.h"
#include "serial/ports/PortsFilePaths.h"
#include "tests/support/FakeUsbAdapters.h"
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

// Adapter A12345 on COM33 and B67890 on COM34 of a device folder that stands for /dev, each
// on a terminal of its own, and a ports file that gives devices numbers of their own.
class DeviceLines : public ::testing::Test {
protected:
    DeviceLines() {
        m_byIdA = m_usb.Add(33, 0, m_a.SlavePath(), "0403", "6001", "A12345");
        m_usb.Add(34, 1, m_b.SlavePath(), "0403", "6001", "B67890");
    }
    PortMap Map(const std::string &text) const {
        return PortMap(PortNames::FromEnvironment(), {{"ports", ParsePortsFile(text)}});
    }
    std::vector<int> Present(const PortMap &map) const {
        std::vector<int> present;
        for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
            if (map.IsPresent(n)) {
                present.push_back(n);
            }
        }
        return present;
    }
    std::string Dev(const std::string &name) const { return m_usb.DeviceDir() + "/" + name; }

    test::PseudoTerminal m_a;
    test::PseudoTerminal m_b;
    test::PseudoTerminal m_c;
    test::FakeUsbAdapters m_usb;
    std::string m_byIdA;
};

TEST_F(DeviceLines, ADeviceAppearsOnceByTheNumberItsLineGives) {
    std::ofstream(Dev("notes.txt")) << "not a device\n";
    const PortMap map = Map("COM40 " + m_byIdA + " Bench 3 driver\n" + // line 1
                            "COM41 usb:b67890\n" +                     // 2
                            "COM42 " + Dev("ttyUSB9") + "\n" +         // 3: not plugged in
                            "COM43 /etc/hostname\n" +                  // 4: outside the devices
                            "COM44 " + Dev("notes.txt") + "\n" +       // 5: no device
                            "COM45 usb:0403:6001\n");                  // 6: both match

    EXPECT_EQ(Present(map), (std::vector<int>{40, 41}));
    EXPECT_EQ(map.Address(40), m_byIdA);
    EXPECT_EQ(map.Address(41), Dev("COM34"));
    EXPECT_EQ(map.Description(40), "Bench 3 driver");
    EXPECT_EQ(map.Description(41),
              "FTDI FT232R USB UART, serial B67890, " +
                  Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_B67890-if00-port0"));
    ASSERT_TRUE(map.Usb(40));
    EXPECT_EQ(map.Usb(40)->serialNumber, "A12345");
    EXPECT_EQ(map.Usb(33), std::nullopt);
    EXPECT_EQ(map.NumberedBy(40)->entry.line, 1);
    EXPECT_EQ(map.NumberedBy(41)->entry.line, 2);
    EXPECT_EQ(map.NumberedBy(33), std::nullopt);
    // Every name of the device, and its serial number, lead to the line's number.
    EXPECT_EQ(map.NumberForAddress(Dev("COM33")), 40);
    EXPECT_EQ(map.NumberForAddress(Dev("ttyUSB0")), 40);
    EXPECT_EQ(map.NumberForAddress(m_byIdA), 40);
    const std::vector<UsbPort> usb = map.UsbPorts();
    ASSERT_EQ(usb.size(), 2u);
    EXPECT_EQ(usb[0].number, 40);
    EXPECT_EQ(usb[1].number, 41);
    EXPECT_TRUE(map.Shadowed().empty());

    EXPECT_EQ(map.DeviceLineProblem(40), "");
    EXPECT_EQ(map.DeviceLineProblem(42), "COM42 is line 3 of ports (" + Dev("ttyUSB9") +
                                             "), which reaches no device: " + Dev("ttyUSB9") +
                                             " is not there");
    EXPECT_TRUE(map.DeviceLineProblem(44).ends_with(
        Dev("notes.txt") + " is not a serial port: it is not a character device"));
    EXPECT_TRUE(map.DeviceLineProblem(45).ends_with("matches 2 USB adapters, COM33 (0403:6001, "
                                                    "serial A12345), COM34 (0403:6001, serial "
                                                    "B67890): name one by its serial number "
                                                    "(usb:SERIAL) or its port"));
    ASSERT_EQ(map.Files()[0].parsed.problems.size(), 1u);
    EXPECT_EQ(map.Files()[0].parsed.problems[0].line, 4);
    EXPECT_EQ(map.Files()[0].parsed.problems[0].reason,
              "/etc/hostname is outside " + m_usb.DeviceDir() +
                  ": a ports file names only devices there");
}

TEST_F(DeviceLines, TheNumberFollowsTheAdapterWhereverItIsPluggedBackIn) {
    EXPECT_EQ(Present(Map("COM40 " + m_byIdA + "\n")), (std::vector<int>{34, 40}));

    m_usb.Unplug(33, 0);
    EXPECT_EQ(Present(Map("COM40 " + m_byIdA + "\n")), (std::vector<int>{34}));
    EXPECT_EQ(Present(Map("COM41 usb:A12345\n")), (std::vector<int>{34}));

    // Back in while a program still holds its old node: it gets the next one.
    EXPECT_EQ(m_usb.Add(35, 2, m_c.SlavePath(), "0403", "6001", "A12345"), m_byIdA);
    const PortMap byId = Map("COM40 " + m_byIdA + "\n");
    EXPECT_EQ(Present(byId), (std::vector<int>{34, 40}));
    EXPECT_EQ(byId.NumberForAddress(Dev("COM35")), 40);
    const PortMap bySerial = Map("COM41 usb:A12345\n");
    EXPECT_EQ(Present(bySerial), (std::vector<int>{34, 41}));
    EXPECT_EQ(bySerial.Address(41), Dev("COM35"));
}

// A line may name the device that has its number anyway; a line that gives a present device's
// number to another device claims it twice, which is said rather than guessed.
TEST_F(DeviceLines, ANumberADeviceHasIsClaimedTwiceOnlyByAnotherDevice) {
    const PortMap same = Map("COM33 usb:A12345\n");
    EXPECT_EQ(Present(same), (std::vector<int>{33, 34}));
    EXPECT_FALSE(same.ClaimedTwice(33));
    EXPECT_TRUE(same.Shadowed().empty());

    const PortMap other = Map("COM33 usb:B67890 Bench 4\n");
    EXPECT_EQ(Present(other), (std::vector<int>{33}));
    EXPECT_EQ(other.ClaimedTwiceText(33), "COM33 is claimed twice: by the local device " +
                                              Dev("COM33") +
                                              " and by line 1 of ports (usb:B67890)");
    ASSERT_EQ(other.Shadowed().size(), 1u);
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
