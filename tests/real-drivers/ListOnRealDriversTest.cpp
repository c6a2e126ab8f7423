// The port list on a machine with real serial devices: an FTDI adapter on ftdi_sio, a 16550
// on 8250, the console, and legacy ttyS nodes with no UART behind them.
#include "tests/real-drivers/HostLink.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace pelmora {
namespace {

using json = nlohmann::json;
using test::RunCli;

// Both forms of list must agree on exactly three ports; the uartless COM3 and COM4 are left out of
// each.
TEST(RealDriversList, NamesEachRealPortAndLeavesOutTheUartlessOnes) {
    const auto text = RunCli({"list"});
    const auto asJson = RunCli({"list", "--json"});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    ASSERT_EQ(asJson.exitStatus, 0) << asJson.err;
    // The adapter's description names the link that udev made for it.
    const std::string adapter = "QEMU QEMU USB SERIAL, serial PELMORA-A, "
                                "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_PELMORA-A-if00-port0";
    // One line a port, tab-separated: COM name, node, description, and for the USB adapter a
    // fourth field with its vendor and product IDs.
    EXPECT_EQ(text.out, "COM1\t/dev/ttyS0\tsystem console\n"
                        "COM2\t/dev/ttyS1\tSerial port\n"
                        "COM33\t/dev/ttyUSB0\t" +
                            adapter + "\tUSB 0403:6001\n");
    const json list = json::parse(asJson.out);
    // Keyed by COM name so that the checks below do not depend on the order of the JSON array.
    std::map<std::string, json> byPort;
    for (const json &port : list["ports"]) {
        byPort[port["port"]] = port;
    }
    // Each presence is asserted first because map's operator[] on a missing key would insert a
    // null entry and also upset the size check at the end.
    ASSERT_TRUE(byPort.count("COM33"));
    EXPECT_EQ(byPort["COM33"]["device"], "/dev/ttyUSB0");
    EXPECT_EQ(byPort["COM33"]["description"], adapter);
    ASSERT_TRUE(byPort.count("COM2"));
    EXPECT_EQ(byPort["COM2"]["device"], "/dev/ttyS1");
    EXPECT_EQ(byPort["COM2"]["description"], "Serial port");
    ASSERT_TRUE(byPort.count("COM1"));
    EXPECT_EQ(byPort["COM1"]["description"], "system console");
    EXPECT_FALSE(byPort.count("COM3"));
    EXPECT_FALSE(byPort.count("COM4"));
    EXPECT_EQ(byPort.size(), 3u) << asJson.out;
}

// The node opens; the first thing asked of it fails with EIO.
TEST(RealDriversList, AUartlessNodeIsNoPort) {
    // COM3 is /dev/ttyS2, one of the nodes with no UART behind it.
    const auto result = RunCli({"identify", "COM3"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "/dev/ttyS2 could not be opened (not a serial port: Input/output "
                          "error).\n");
}

// The whole of console.log in the results folder, read as one string.
std::string ConsoleLog() {
    std::ifstream in(test::ResultsDir() + "/console.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RealDriversList, TheConsoleIsRefusedWithNothingWritten) {
    // Three commands that would each send something: an identify, a reset with erasing and
    // calibration left alone, and a one-byte memory read.
    const std::vector<std::string> commands[] = {
        {"identify", "COM1"},
        {"reset", "COM1", "--erase-saved=no", "--reset-calibration=no"},
        {"mem", "read", "COM1", "0", "--byte"},
    };
    for (const auto &command : commands) {
        const auto result = RunCli(command);
        EXPECT_EQ(result.exitStatus, 1) << command[0];
        EXPECT_EQ(result.out, "");
        // None is given --allow-console, so each must stop before sending and name the console and
        // that flag.
        EXPECT_EQ(result.err,
                  "pelmora-cli: COM1 (/dev/ttyS0) is the system console: the kernel writes its "
                  "messages there and a login may listen on it. Nothing was sent. Name it "
                  "together with --allow-console if you do mean it.\n");
    }
    // Neither text appears in what the console captured, so nothing of these commands reached
    // /dev/ttyS0.
    EXPECT_EQ(ConsoleLog().find("TERMINAL OFF"), std::string::npos);
    EXPECT_EQ(ConsoleLog().find("*IDN?"), std::string::npos);
}

} // namespace
} // namespace pelmora
