#include "serial/PortNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A fake /dev, sysfs and device directory in a temporary directory. Nodes are links to real
// character devices (/dev/null, /dev/zero, ...), which stat() sees as character devices.
class PortNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelmora-portnames-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "dev");
        fs::create_directories(m_root / "sys/class/tty");
        fs::create_directories(m_root / "ports");
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Link(const std::string &relative, const fs::path &target) {
        fs::create_directories((m_root / relative).parent_path());
        fs::create_symlink(target, m_root / relative);
    }
    void Write(const std::string &relative, const std::string &text) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    // A USB adapter as the kernel lays it out: the tty's device is the usb-serial port below
    // the interface, below the USB device that carries idVendor and the strings.
    void UsbTty(const std::string &tty, const std::string &usbDevice,
                const std::vector<std::pair<std::string, std::string>> &strings) {
        const std::string usb = "sys/devices/pci0000:00/usb1/" + usbDevice;
        Write(usb + "/idVendor", "0403\n");
        for (const auto &[name, text] : strings) {
            Write(usb + "/" + name, text);
        }
        const std::string port = usbDevice + ":1.0/" + tty;
        fs::create_directories(m_root / usb / port);
        Link("sys/class/tty/" + tty + "/device",
             "../../../devices/pci0000:00/usb1/" + usbDevice + "/" + port);
    }

    std::string Path(const std::string &relative) const { return (m_root / relative).string(); }
    PortNames Fixed() const {
        return PortNames({std::nullopt, Path("dev"), Path("sys/class/tty")});
    }
    PortNames InDeviceDir() const {
        return PortNames({Path("ports"), Path("dev"), Path("sys/class/tty")});
    }
    std::vector<int> Present(const PortNames &names) const {
        std::vector<int> present;
        for (int n = 0; n <= 256; ++n) {
            if (names.IsPresent(n)) {
                present.push_back(n);
            }
        }
        return present;
    }

    fs::path m_root;
};

TEST_F(PortNamesTest, FixedTableMapsNumbersToLinuxNamesAndBack) {
    const struct {
        int n;
        const char *device;
    } cases[] = {
        {1, "ttyS0"},      {32, "ttyS31"},   {33, "ttyUSB0"},   {96, "ttyUSB63"}, {97, "ttyACM0"},
        {160, "ttyACM63"}, {161, "ttyAMA0"}, {176, "ttyAMA15"}, {177, "rfcomm0"}, {192, "rfcomm15"},
        {193, ""},         {255, ""},        {0, ""},           {256, ""},        {-1, ""},
    };
    const PortNames names = Fixed();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        if (*c.device == '\0') {
            EXPECT_EQ(names.DevicePath(c.n), "");
            EXPECT_FALSE(names.IsPresent(c.n));
        } else {
            EXPECT_EQ(names.DevicePath(c.n), Path("dev/") + c.device);
            EXPECT_EQ(names.NumberForPath(Path("dev/") + c.device), c.n);
        }
    }
    EXPECT_EQ(names.NumberForPath(""), std::nullopt);
    EXPECT_EQ(names.NumberForPath(Path("dev/ttyUSB64")), std::nullopt);
    EXPECT_EQ(names.WatchedDirectory(), Path("dev"));
}

TEST_F(PortNamesTest, FixedTableCountsOnlyCharacterDevicesWithHardwareBehind) {
    Link("dev/ttyS0", "/dev/null"); // UART present
    Write("sys/class/tty/ttyS0/type", "4\n");
    Link("dev/ttyS1", "/dev/null"); // phantom legacy node
    Write("sys/class/tty/ttyS1/type", "0\n");
    Link("dev/ttyS2", "/dev/null"); // no type to read: not trusted
    Link("dev/ttyUSB0", "/dev/zero");
    Write("dev/ttyUSB1", "a regular file");
    Link("dev/ttyUSB2", Path("dev/gone"));
    Link("dev/ttyACM63", "/dev/full");
    Link("dev/rfcomm15", "/dev/random");
    Write("sys/class/tty/ttyS3/type", "4\n"); // sysfs alone does not make a port

    EXPECT_EQ(Present(Fixed()), (std::vector<int>{1, 33, 160, 192}));
}

TEST_F(PortNamesTest, DeviceDirectoryAloneCountsAndOnlyExactNames) {
    Link("dev/ttyUSB0", "/dev/zero"); // ignored while a device directory is set
    Link("ports/COM7", "/dev/null");
    Write("ports/COM8", "a regular file");
    Link("ports/COM9", Path("ports/gone"));
    Link("ports/COM07", "/dev/full");
    Link("ports/COMx", "/dev/full");
    Link("ports/COM0", "/dev/full");
    Link("ports/COM256", "/dev/full");

    const PortNames names = InDeviceDir();
    EXPECT_EQ(Present(names), (std::vector<int>{7}));
    EXPECT_EQ(names.DevicePath(7), Path("ports/COM7"));
    EXPECT_EQ(names.DevicePath(255), Path("ports/COM255"));
    EXPECT_EQ(names.DevicePath(256), "");
    EXPECT_EQ(names.WatchedDirectory(), Path("ports"));

    EXPECT_EQ(names.NumberForPath(Path("ports/COM7")), 7);
    EXPECT_EQ(names.NumberForPath(Path("ports/COM8")), 8); // named, though absent
    EXPECT_EQ(names.NumberForPath("/dev/null"), 7);        // the node COM7 leads to
    EXPECT_EQ(names.NumberForPath(Path("ports/../ports/COM7")), 7);
    for (const char *other :
         {"ports/COM07", "ports/COMx", "ports/COM0", "ports/COM256", "dev/ttyUSB0"}) {
        EXPECT_EQ(names.NumberForPath(Path(other)), std::nullopt) << other;
    }
}

TEST_F(PortNamesTest, NumberForPathFollowsOtherNamesOfAFixedNode) {
    Link("dev/ttyUSB0", "/dev/zero");
    Link("dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "../../ttyUSB0");

    const PortNames names = Fixed();
    EXPECT_EQ(names.NumberForPath(Path("dev/serial/by-id/usb-FTDI_FT232R-if00-port0")), 33);
    EXPECT_EQ(names.NumberForPath("/dev/full"), std::nullopt);
}

TEST_F(PortNamesTest, DescriptionJoinsUsbStringsThatExist) {
    const struct {
        std::vector<std::pair<std::string, std::string>> strings;
        const char *expected;
    } cases[] = {
        {{{"manufacturer", "FTDI\n"}, {"product", "FT232R USB UART\n"}, {"serial", "A10K3X\n"}},
         "FTDI FT232R USB UART, serial A10K3X"},
        {{{"product", "FT232R USB UART  \n"}}, "FT232R USB UART"},
        {{{"manufacturer", "FTDI\n"}, {"serial", "A10K3X\n"}}, "FTDI, serial A10K3X"},
        {{{"serial", "A10K3X\n"}}, "serial A10K3X"},
        {{}, ""},
        {{{"manufacturer", "Evil\x1b]0;owned\x07\n"},
          {"product", "Bad\r\x7f\xc2\x9b"
                      "2J Cable\n"}},
         "Evil]0;owned Bad2J Cable"},
        {{{"product", "Gerät \xff\xc0\xafé\n"}}, "Gerät é"},
    };
    const int count = static_cast<int>(std::size(cases));
    for (int i = 0; i < count; ++i) {
        const std::string tty = "ttyUSB" + std::to_string(i);
        Link("dev/" + tty, "/dev/zero");
        UsbTty(tty, "1-" + std::to_string(i + 1), cases[i].strings);
    }
    const PortNames names = Fixed();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(names.Description(33 + i), cases[i].expected) << "ttyUSB" << i;
    }
}

TEST_F(PortNamesTest, DescriptionOfPortsWithoutUsb) {
    Link("dev/ttyS0", "/dev/null");
    Write("sys/class/tty/ttyS0/type", "4\n");
    Link("dev/ttyS1", "/dev/null");
    Write("sys/class/tty/ttyS1/type", "0\n");
    Link("dev/ttyAMA0", "/dev/null");
    fs::create_directories(m_root / "sys/devices/platform/serial0/tty/ttyAMA0");
    Link("sys/class/tty/ttyAMA0/device", "../../../devices/platform/serial0");

    const PortNames names = Fixed();
    EXPECT_EQ(names.Description(1), "Serial port");
    EXPECT_EQ(names.Description(2), ""); // phantom
    EXPECT_EQ(names.Description(161), "");
    EXPECT_EQ(names.Description(33), ""); // absent
}

TEST_F(PortNamesTest, DescriptionInDeviceDirectoryNamesLinkTargetOrUsbDevice) {
    Link("ports/COM7", "/dev/null");
    Link("dev/ttyUSB0", "/dev/zero");
    UsbTty("ttyUSB0", "1-1", {{"manufacturer", "FTDI\n"}, {"product", "FT232R USB UART\n"}});
    Link("ports/COM3", "../dev/ttyUSB0");
    Link("we\x1bird/tty", "/dev/null");
    Link("ports/COM4", Path("we\x1bird/tty"));
    Link("ports/COM5", Path("ports/gone"));

    const PortNames names = InDeviceDir();
    EXPECT_EQ(names.Description(7), "link to /dev/null");
    EXPECT_EQ(names.Description(3), "FTDI FT232R USB UART");
    EXPECT_EQ(names.Description(4), "link to " + Path("weird/tty"));
    EXPECT_EQ(names.Description(5), ""); // absent
}

TEST_F(PortNamesTest, EnvironmentChoosesTheDeviceDirectory) {
    Link("ports/COM7", "/dev/null");
    const char *saved = std::getenv("PELMORA_DEVICE_DIR");
    const std::string previous = saved != nullptr ? saved : "";

    setenv("PELMORA_DEVICE_DIR", (Path("ports") + "/").c_str(), 1);
    const PortNames fromDirectory = PortNames::FromEnvironment();
    setenv("PELMORA_DEVICE_DIR", "", 1);
    const PortNames fromEmpty = PortNames::FromEnvironment();
    if (saved != nullptr) {
        setenv("PELMORA_DEVICE_DIR", previous.c_str(), 1);
    } else {
        unsetenv("PELMORA_DEVICE_DIR");
    }

    EXPECT_EQ(fromDirectory.WatchedDirectory(), Path("ports"));
    EXPECT_EQ(fromDirectory.DevicePath(7), Path("ports/COM7"));
    EXPECT_TRUE(fromDirectory.IsPresent(7));
    EXPECT_EQ(fromEmpty.WatchedDirectory(), "/dev");
    EXPECT_EQ(fromEmpty.DevicePath(33), "/dev/ttyUSB0");
}

} // namespace
} // namespace pelmora
