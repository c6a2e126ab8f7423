// The adapter by name rather than by number, on the kernel's own FTDI driver and udev: two
// adapters with serial numbers of their own swap their ttyUSB numbers when they are plugged in
// the other order, and the names that do not move (usb:SERIAL, a ports file line by by-id link
// or by usb:SERIAL) reach the same adapter, and so the same instrument, both times. list --json
// gives each adapter's USB fields as sysfs and udev do.
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::PluggedAdapter;
using test::RunCli;
using test::SimRecord;
using test::UsbAttribute;

// The link udev made in /dev/serial/by-id for this node, waiting for udev to make it.
std::string ByIdLinkTo(const std::string &tty) {
    std::string found;
    test::WaitUntil(
        [&] {
            std::error_code error;
            for (const auto &entry : fs::directory_iterator("/dev/serial/by-id", error)) {
                if (fs::canonical(entry.path(), error) == "/dev/" + tty) {
                    found = entry.path().string();
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(10));
    return found;
}

json ListedPorts() {
    const auto result = RunCli({"list", "--json"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return json::parse(result.out)["ports"];
}

json ListedPort(const json &ports, const std::string &com) {
    for (const json &port : ports) {
        if (port["port"] == com) {
            return port;
        }
    }
    return json();
}

json ListedPort(const std::string &com) {
    return ListedPort(ListedPorts(), com);
}

TEST(RealDriversUsbIdentity, ListGivesEachAdaptersFieldsAsSysfsAndUdevDo) {
    PluggedAdapter second("usb-b", "PELMORA-B");
    for (const std::string &tty :
         {test::UsbTtyWithSerial("PELMORA-A").value_or("?"), second.Tty()}) {
        SCOPED_TRACE(tty);
        const json port = ListedPort(test::ComOfUsbTty(tty));
        ASSERT_TRUE(port.contains("usb")) << port.dump();
        const json expected = {
            {"vendor_id", UsbAttribute(tty, "idVendor")},
            {"product_id", UsbAttribute(tty, "idProduct")},
            {"manufacturer", UsbAttribute(tty, "manufacturer")},
            {"product", UsbAttribute(tty, "product")},
            {"serial_number", UsbAttribute(tty, "serial")},
            {"by_id", ByIdLinkTo(tty)},
            {"hardware_id", nullptr},
            {"instance_id", nullptr},
        };
        EXPECT_EQ(port["usb"], expected);
        // What the guest gives, as QEMU's model is made.
        EXPECT_EQ(port["usb"]["vendor_id"], "0403");
        EXPECT_EQ(port["usb"]["product_id"], "6001");
    }
    // A 16550 has no USB device: no usb object at all.
    const json uart = ListedPort("COM2");
    ASSERT_FALSE(uart.is_null());
    EXPECT_FALSE(uart.contains("usb")) << uart.dump();
}

// Whether the command reached this adapter's simulator (and so sent it *IDN?).
bool Reached(const SimRecord &record) {
    for (const std::string &line : record.Since()) {
        if (line.find("*IDN?") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(RealDriversUsbIdentity, ASerialNumberNamesTheSameAdapterWhicheverOrderTheyCameIn) {
    const std::vector<std::string> serials = {"PELMORA-U1", "PELMORA-U2"};
    std::map<std::string, std::string> ttyOfFirstRound;
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "U2 plugged first" : "U1 plugged first");
        // Plugged one after the other: each comes up before the next is plugged in.
        std::map<std::string, std::unique_ptr<PluggedAdapter>> adapters;
        for (std::size_t i = 0; i < serials.size(); ++i) {
            const std::string &serial = serials[swapped ? serials.size() - 1 - i : i];
            adapters[serial] =
                std::make_unique<PluggedAdapter>(serial == serials[0] ? "u1" : "u2", serial);
        }
        for (const std::string &serial : serials) {
            SCOPED_TRACE(serial);
            PluggedAdapter &adapter = *adapters[serial];
            if (swapped) {
                // The numbers did move: the test would show nothing otherwise.
                EXPECT_NE(adapter.Tty(), ttyOfFirstRound[serial]);
            }
            ttyOfFirstRound.emplace(serial, adapter.Tty());
            const PluggedAdapter &other = *adapters[serial == serials[0] ? serials[1] : serials[0]];
            const SimRecord mine(adapter.Name());
            const SimRecord theirs(other.Name());
            const auto result = RunCli({"identify", "usb:" + serial});
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            EXPECT_TRUE(Reached(mine));
            EXPECT_FALSE(Reached(theirs));
        }

        // By vendor and product ID, all three adapters match (the guest's own one too): each
        // is named, and none is opened.
        const SimRecord u1(adapters[serials[0]]->Name());
        const SimRecord u2(adapters[serials[1]]->Name());
        const auto ambiguous = RunCli({"identify", "usb:0403:6001"});
        EXPECT_EQ(ambiguous.exitStatus, 2);
        EXPECT_EQ(ambiguous.out, "");
        for (const std::string &serial : serials) {
            const std::string named =
                adapters[serial]->Com() + " (0403:6001, serial " + serial + ")";
            EXPECT_NE(ambiguous.err.find(named), std::string::npos) << ambiguous.err;
        }
        EXPECT_FALSE(Reached(u1));
        EXPECT_FALSE(Reached(u2));

        // A ports file gives each its own number: U1 by its by-id link, U2 by its serial
        // number. Each is listed once, under that number only.
        const std::string file = "/tmp/real-drivers-ports";
        std::ofstream(file) << "COM40 " << ByIdLinkTo(adapters[serials[0]]->Tty())
                            << " Bench 3 driver\nCOM41 usb:" << serials[1] << " Bench 4 supply\n";
        const test::ScopedEnv portsFile("PELMORA_PORTS_FILE", file);
        const std::map<std::string, std::string> numbers = {{serials[0], "COM40"},
                                                            {serials[1], "COM41"}};
        // (Listed once: a list with a ports file that names devices takes seconds here.)
        const json ports = ListedPorts();
        for (const auto &[serial, com] : numbers) {
            SCOPED_TRACE(com);
            const json listed = ListedPort(ports, com);
            EXPECT_EQ(listed["usb"]["serial_number"], serial) << listed.dump();
            EXPECT_TRUE(ListedPort(ports, adapters[serial]->Com()).is_null());
            const SimRecord mine(adapters[serial]->Name());
            const auto result = RunCli({"identify", com});
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            EXPECT_TRUE(Reached(mine));
        }
        std::filesystem::remove(file);
    }
}

} // namespace
} // namespace pelmora
