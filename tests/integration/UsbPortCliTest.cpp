// pelmora-cli with USB adapters: what list says of them, and the port named "usb:SERIAL" or
// "usb:VID:PID" reaching the one adapter it names, or nothing at all.
#include "tests/support/FakeUsbAdapters.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace pelmora {
namespace {

using nlohmann::json;
using test::RunCli;

bool Contains(const std::string &text, const std::string &piece) {
    return text.find(piece) != std::string::npos;
}

// Two adapters of the same make, told apart by their serial numbers: A12345 on COM33 and
// B67890 on COM34, each with a simulator behind it; and a port on no USB device, COM7.
class UsbAdapters : public ::testing::Test {
protected:
    UsbAdapters() {
        m_byIdA = m_usb.Add(33, 0, m_simA.SlavePath(), "0403", "6001", "A12345");
        m_byIdB = m_usb.Add(34, 1, m_simB.SlavePath(), "0403", "6001", "B67890");
        std::filesystem::create_symlink(m_plain.SlavePath(), m_usb.DeviceDir() + "/COM7");
    }

    test::SimProcess m_simA;
    test::SimProcess m_simB;
    test::SimProcess m_plain;
    test::FakeUsbAdapters m_usb;
    std::string m_byIdA;
    std::string m_byIdB;
};

TEST_F(UsbAdapters, ListGivesEachAdaptersFieldsAndNoneForOtherPorts) {
    const auto text = RunCli({"list"});
    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_TRUE(Contains(text.out, "COM33\t" + m_usb.DeviceDir() +
                                       "/COM33\tFTDI FT232R USB UART, serial A12345, " + m_byIdA +
                                       "\tUSB 0403:6001\n"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "COM7\t" + m_usb.DeviceDir() + "/COM7\tlink to " +
                                       m_plain.SlavePath() + "\n"))
        << text.out;

    const auto asJson = RunCli({"list", "--json"});
    EXPECT_EQ(asJson.exitStatus, 0);
    const json ports = json::parse(asJson.out)["ports"];
    ASSERT_EQ(ports.size(), 3u) << asJson.out;
    EXPECT_FALSE(ports[0].contains("usb")) << ports[0]; // COM7
    EXPECT_EQ(ports[2]["usb"], (json{{"vendor_id", "0403"},
                                     {"product_id", "6001"},
                                     {"manufacturer", "FTDI"},
                                     {"product", "FT232R USB UART"},
                                     {"serial_number", "B67890"},
                                     {"by_id", m_byIdB},
                                     {"hardware_id", nullptr},
                                     {"instance_id", nullptr}}));
}

TEST_F(UsbAdapters, ASerialNumberReachesItsAdapterWhateverItsCase) {
    const auto identify = RunCli({"identify", "usb:b67890"});
    EXPECT_EQ(identify.exitStatus, 0) << identify.err;
    const auto scan = RunCli({"scan", "usb:A12345"});
    EXPECT_TRUE(scan.out.starts_with("COM33")) << scan.out;
    EXPECT_EQ(scan.out.find("COM34"), std::string::npos) << scan.out;
    EXPECT_FALSE(m_simB.Transcript().empty());
    EXPECT_FALSE(m_simA.Transcript().empty());
    EXPECT_TRUE(m_plain.Transcript().empty());
}

// Neither a guess nor a first match: nothing is opened, and the refusal names the adapters.
TEST_F(UsbAdapters, NoneOrSeveralMatchesAreRefusedByName) {
    const struct {
        std::vector<std::string> command;
        const char *says;
    } cases[] = {
        {{"identify", "usb:0403:6001"},
         "'usb:0403:6001' matches 2 USB adapters, COM33 (0403:6001, serial A12345), COM34 "
         "(0403:6001, serial B67890): name one by its serial number (usb:SERIAL) or its port; "
         "nothing was opened"},
        {{"reset", "usb:Z9", "--erase-saved=no", "--reset-calibration=no"},
         "'usb:Z9' matches no USB adapter; present: COM33 (0403:6001, serial A12345), COM34 "
         "(0403:6001, serial B67890); nothing was opened"},
        {{"mem", "read", "usb:2341:0043", "0", "--byte"}, "'usb:2341:0043' matches no USB adapter"},
        {{"scan", "usb:"}, "'usb:' names no adapter: use usb:SERIAL or usb:VID:PID"},
    };
    for (const auto &c : cases) {
        const auto result = RunCli(c.command);
        EXPECT_EQ(result.exitStatus, 2) << c.command[1];
        EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
    }
    EXPECT_TRUE(m_simA.Transcript().empty());
    EXPECT_TRUE(m_simB.Transcript().empty());
}

} // namespace
} // namespace pelmora
