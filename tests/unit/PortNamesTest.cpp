/*
 * Tests how PortNames turns port numbers into device paths and back, which numbered nodes count as
 * present, and how each port is described. Each test builds a fake /dev, sysfs tty class and
 * device directory under a fresh temporary folder. Nodes are links to the test's own
 * pseudo-terminal, so stat() sees a real character device. PortNames is then built either on the
 * fixed Linux name table (Fixed) or on a device directory of COM names (InDeviceDir). USB
 * descriptions and identities come from the sysfs layout that UsbTty lays out, and
 * WhyNotASerialPort refuses nodes that are terminals of other kinds.
 */
#include "serial/ports/PortNames.h"
#include "serial/local/SerialTerminalLinux.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A fake /dev, sysfs and device directory in a temporary directory. Nodes are links to a
// real terminal, a pseudo-terminal of the test's own, which stat() sees as the device it is.
class PortNamesTest : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place and returns null on failure; the ASSERT stops the test
    // before any path under an unset root is used.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelmora-portnames-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "dev");
        fs::create_directories(m_root / "sys/class/tty");
        fs::create_directories(m_root / "ports");
    }
    // remove_all removes the links themselves, not what they point at, so the pseudo-terminal and
    // real /dev nodes are left alone.
    void TearDown() override { fs::remove_all(m_root); }

    // Parent folders are made first, because create_symlink fails when they are missing. The
    // target is not checked, which is how tests make dangling links; a relative target is read
    // from the link's own folder.
    void Link(const std::string &relative, const fs::path &target) {
        fs::create_directories((m_root / relative).parent_path());
        fs::create_symlink(target, m_root / relative);
    }
    // Binary mode writes the text byte for byte, so control bytes and invalid UTF-8 in the test
    // strings reach the file unchanged.
    void Write(const std::string &relative, const std::string &text) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    // A USB adapter as the kernel lays it out: the tty's device is the usb-serial port below
    // the interface, below the USB device that carries idVendor and the strings.
    void UsbTty(const std::string &tty, const std::string &usbDevice,
                const std::vector<std::pair<std::string, std::string>> &strings) {
        // For usbDevice "1-1", the strings and idVendor go in sys/devices/pci0000:00/usb1/1-1. The
        // tty's device folder is 1-1:1.0/ttyUSB0 below it, two levels under the folder that holds
        // the strings.
        const std::string usb = "sys/devices/pci0000:00/usb1/" + usbDevice;
        Write(usb + "/idVendor", "0403\n");
        for (const auto &[name, text] : strings) {
            Write(usb + "/" + name, text);
        }
        const std::string port = usbDevice + ":1.0/" + tty;
        fs::create_directories(m_root / usb / port);
        // The relative target climbs from sys/class/tty/<tty> back up to the root, so the link
        // resolves inside the temporary folder wherever that is.
        Link("sys/class/tty/" + tty + "/device",
             "../../../devices/pci0000:00/usb1/" + usbDevice + "/" + port);
    }

    std::string Path(const std::string &relative) const { return (m_root / relative).string(); }
    // No device directory (the nullopt) means numbers go through the fixed Linux name table under
    // dev.
    PortNames Fixed() const {
        return PortNames({std::nullopt, Path("dev"), Path("sys/class/tty"), kSysDevChar,
                          Path("dev/serial/by-id")});
    }
    // Same folders as Fixed, but with ports as the device directory, which takes the place of the
    // fixed table.
    PortNames InDeviceDir() const {
        return PortNames({Path("ports"), Path("dev"), Path("sys/class/tty"), kSysDevChar,
                          Path("dev/serial/by-id")});
    }
    // Scans 0 to 256 so that the invalid ends, 0 and 256, are probed too and must never show up.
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
    test::PseudoTerminal m_terminal;
    // Members initialise in declaration order, so m_tty must stay below m_terminal to read a
    // constructed terminal.
    const std::string m_tty = m_terminal.SlavePath(); // stands for every port's device
};

// Each range of numbers maps onto one family of names: 1-32 ttyS0-31, 33-96 ttyUSB0-63, 97-160
// ttyACM0-63, 161-176 ttyAMA0-15 and 177-192 rfcomm0-15. For example, 161 is ttyAMA0 because 161 -
// 161 = 0. Numbers outside 1-192 have no path.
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
        // An empty expected name marks a number with no path, which must also never be present.
        if (*c.device == '\0') {
            EXPECT_EQ(names.DevicePath(c.n), "");
            EXPECT_FALSE(names.IsPresent(c.n));
        } else {
            EXPECT_EQ(names.DevicePath(c.n), Path("dev/") + c.device);
            EXPECT_EQ(names.NumberForPath(Path("dev/") + c.device), c.n);
        }
    }
    EXPECT_EQ(names.NumberForPath(""), std::nullopt);
    // ttyUSB64 would come after ttyUSB63, past the end of its range, so the name maps to no
    // number.
    EXPECT_EQ(names.NumberForPath(Path("dev/ttyUSB64")), std::nullopt);
    EXPECT_EQ(names.WatchedDirectory(), Path("dev"));
}

// A fixed node counts only if it resolves to a character device, and a ttyS node also needs a
// readable sysfs type other than 0. So ttyS0 (1), ttyUSB0 (33), ttyACM63 (160) and rfcomm15 (192)
// count. The type-0 ttyS1, the untyped ttyS2, the regular file, the dangling link and the
// sysfs-only ttyS3 do not.
TEST_F(PortNamesTest, FixedTableCountsOnlyCharacterDevicesWithHardwareBehind) {
    Link("dev/ttyS0", m_tty); // UART present
    Write("sys/class/tty/ttyS0/type", "4\n");
    Link("dev/ttyS1", m_tty); // phantom legacy node
    Write("sys/class/tty/ttyS1/type", "0\n");
    Link("dev/ttyS2", m_tty); // no type to read: not trusted
    Link("dev/ttyUSB0", m_tty);
    Write("dev/ttyUSB1", "a regular file");
    Link("dev/ttyUSB2", Path("dev/gone"));
    Link("dev/ttyACM63", m_tty);
    Link("dev/rfcomm15", m_tty);
    Write("sys/class/tty/ttyS3/type", "4\n"); // sysfs alone does not make a port

    EXPECT_EQ(Present(Fixed()), (std::vector<int>{1, 33, 160, 192}));
}

// With a device directory, only names COM1 to COM255 spelt without leading zeros count. The dev
// nodes are ignored, so the dev/ttyUSB0 link makes no port.
TEST_F(PortNamesTest, DeviceDirectoryAloneCountsAndOnlyExactNames) {
    Link("dev/ttyUSB0", "/dev/zero"); // ignored while a device directory is set
    Link("ports/COM7", m_tty);
    Write("ports/COM8", "a regular file");
    Link("ports/COM9", Path("ports/gone"));
    Link("ports/COM07", "/dev/full");
    Link("ports/COMx", "/dev/full");
    Link("ports/COM0", "/dev/full");
    Link("ports/COM256", "/dev/full");

    const PortNames names = InDeviceDir();
    EXPECT_EQ(Present(names), (std::vector<int>{7}));
    EXPECT_EQ(names.DevicePath(7), Path("ports/COM7"));
    // A path exists for every valid number, present or not, so COM255 has one while nothing is
    // there.
    EXPECT_EQ(names.DevicePath(255), Path("ports/COM255"));
    EXPECT_EQ(names.DevicePath(256), "");
    EXPECT_EQ(names.WatchedDirectory(), Path("ports"));

    EXPECT_EQ(names.NumberForPath(Path("ports/COM7")), 7);
    EXPECT_EQ(names.NumberForPath(Path("ports/COM8")), 8); // named, though absent
    // NumberForPath resolves links and ".." steps, so both the terminal COM7 leads to and a
    // roundabout path map back to 7.
    EXPECT_EQ(names.NumberForPath(m_tty), 7);              // the node COM7 leads to
    EXPECT_EQ(names.NumberForPath(Path("ports/../ports/COM7")), 7);
    for (const char *other :
         {"ports/COM07", "ports/COMx", "ports/COM0", "ports/COM256", "dev/ttyUSB0"}) {
        EXPECT_EQ(names.NumberForPath(Path(other)), std::nullopt) << other;
    }
}

// A by-id link that resolves to dev/ttyUSB0 yields that node's number, 33, while a node that no
// table name leads to yields none.
TEST_F(PortNamesTest, NumberForPathFollowsOtherNamesOfAFixedNode) {
    Link("dev/ttyUSB0", m_tty);
    Link("dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "../../ttyUSB0");

    const PortNames names = Fixed();
    EXPECT_EQ(names.NumberForPath(Path("dev/serial/by-id/usb-FTDI_FT232R-if00-port0")), 33);
    EXPECT_EQ(names.NumberForPath("/dev/full"), std::nullopt);
}

// Manufacturer and product are joined by a space, and ", serial X" is added after them; missing
// strings are left out. Trailing whitespace, control bytes and invalid UTF-8 bytes are dropped,
// while valid multibyte letters are kept.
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
        // Case i is wired to ttyUSB<i>, number 33 + i, each under a USB device folder of its own,
        // 1-(i+1).
        const std::string tty = "ttyUSB" + std::to_string(i);
        Link("dev/" + tty, m_tty);
        UsbTty(tty, "1-" + std::to_string(i + 1), cases[i].strings);
    }
    const PortNames names = Fixed();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(names.Description(33 + i), cases[i].expected) << "ttyUSB" << i;
    }
}

// A UART with a sysfs type other than 0 is described as "Serial port". The type-0 ttyS1, the
// ttyAMA0 on a platform device and the absent ttyUSB0 get an empty description.
TEST_F(PortNamesTest, DescriptionOfPortsWithoutUsb) {
    Link("dev/ttyS0", m_tty);
    Write("sys/class/tty/ttyS0/type", "4\n");
    Link("dev/ttyS1", m_tty);
    Write("sys/class/tty/ttyS1/type", "0\n");
    Link("dev/ttyAMA0", m_tty);
    fs::create_directories(m_root / "sys/devices/platform/serial0/tty/ttyAMA0");
    Link("sys/class/tty/ttyAMA0/device", "../../../devices/platform/serial0");

    const PortNames names = Fixed();
    EXPECT_EQ(names.Description(1), "Serial port");
    EXPECT_EQ(names.Description(2), ""); // phantom
    EXPECT_EQ(names.Description(161), "");
    EXPECT_EQ(names.Description(33), ""); // absent
}

// In a device directory, a link to a USB tty is described by its USB strings. Any other link is
// "link to" its target with control bytes dropped, and a dangling link gets nothing.
TEST_F(PortNamesTest, DescriptionInDeviceDirectoryNamesLinkTargetOrUsbDevice) {
    Link("ports/COM7", m_tty);
    Link("dev/ttyUSB0", m_tty);
    UsbTty("ttyUSB0", "1-1", {{"manufacturer", "FTDI\n"}, {"product", "FT232R USB UART\n"}});
    Link("ports/COM3", "../dev/ttyUSB0");
    Link("we\x1bird/tty", m_tty);
    Link("ports/COM4", Path("we\x1bird/tty"));
    Link("ports/COM5", Path("ports/gone"));

    const PortNames names = InDeviceDir();
    EXPECT_EQ(names.Description(7), "link to " + m_tty);
    EXPECT_EQ(names.Description(3), "FTDI FT232R USB UART");
    EXPECT_EQ(names.Description(4), "link to " + Path("weird/tty"));
    EXPECT_EQ(names.Description(5), ""); // absent
}

// Vendor, product, strings and by-id path come from sysfs and the by-id folder. Each by-id link
// belongs to the tty it resolves to, so the second link goes to ttyUSB1. An idProduct that is no
// ID is left empty, and ttyACM0, with no USB device above it, has no identity.
TEST_F(PortNamesTest, UsbIdentityComesFromSysfsAndTheByIdFolder) {
    Link("dev/ttyUSB0", m_tty);
    UsbTty("ttyUSB0", "1-1",
           {{"idProduct", "6001\n"},
            {"manufacturer", "FTDI\n"},
            {"product", "FT232R USB UART\n"},
            {"serial", "A12345\n"}});
    const std::string byId = "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    Link(byId, "../../ttyUSB0");
    Link("dev/serial/by-id/usb-Other-if00-port0", "../../ttyUSB1"); // another adapter's
    Link("dev/ttyUSB1", m_tty);
    UsbTty("ttyUSB1", "1-2", {{"idProduct", "XYZ\n"}}); // no strings, an ID that is no ID
    Link("dev/ttyACM0", m_tty);                         // not on USB
    Link("ports/COM3", "../dev/ttyUSB0");

    const PortNames names = Fixed();
    const UsbIdentity first{"0403",   "6001",     "FTDI", "FT232R USB UART",
                            "A12345", Path(byId), "",     ""};
    EXPECT_EQ(names.Usb(33), first);
    // Once a by-id path is known, it is added to the description after the serial.
    EXPECT_EQ(names.Description(33), "FTDI FT232R USB UART, serial A12345, " + Path(byId));
    const UsbIdentity second{"0403", "", "", "", "", Path("dev/serial/by-id/usb-Other-if00-port0"),
                             "",     ""};
    EXPECT_EQ(names.Usb(34), second);
    EXPECT_EQ(names.Usb(97), std::nullopt);
    EXPECT_EQ(names.Usb(35), std::nullopt); // absent
    // COM3's relative link into dev leads to the same identity as number 33 in the fixed table.
    EXPECT_EQ(InDeviceDir().Usb(3), first); // through the device directory's link
}

// Writing the wake-up lines into any of these would disturb the machine or the user's own
// shell: none of them is a port, whatever its COM name.
TEST_F(PortNamesTest, OnlySerialTerminalsArePorts) {
    const struct {
        const char *target;
        const char *reason;
    } refused[] = {
        {"/dev/tty", "it is /dev/tty, the terminal of the program that uses it"},
        {"/dev/console", "it is /dev/console, the system console"},
        {"/dev/ptmx", "it is /dev/ptmx, which makes new pseudo-terminals"},
        {"/dev/null", "it is not a terminal"},
    };
    // n numbers the refused targets COM1 to COM4, so the regular file and the pseudo-terminal come
    // next as COM5 and COM6, and only COM6 is present.
    int n = 1;
    for (const auto &c : refused) {
        Link("ports/COM" + std::to_string(n++), c.target);
        EXPECT_EQ(WhyNotASerialPort(c.target, kSysDevChar), c.reason);
    }
    Write("ports/COM5", "a regular file");
    Link("ports/COM6", m_tty);
    EXPECT_EQ(Present(InDeviceDir()), std::vector<int>{6});
    EXPECT_EQ(WhyNotASerialPort(Path("ports/COM5"), kSysDevChar), "it is not a character device");
    EXPECT_EQ(WhyNotASerialPort(m_tty, kSysDevChar), std::nullopt);
    // WhyNotASerialTerminal judges by device number alone, so no node with that number is needed
    // on disk.
    EXPECT_EQ(WhyNotASerialTerminal(makedev(4, 1), kSysDevChar), "it is a virtual console");
}

// The node whose major:minor matches a name listed in console/active is described as the system
// console, both in the fixed table and through a device directory. Once the name leaves the list,
// the UART is a plain serial port again.
TEST_F(PortNamesTest, TheActiveSystemConsoleIsDescribedAsSuch) {
    struct stat info {};
    ASSERT_EQ(::stat(m_tty.c_str(), &info), 0);
    Write("sys/class/tty/console/active", "tty0 ttyS0\n");
    // The dev file is given the pseudo-terminal's own major:minor, so sysfs ttyS0 and the linked
    // node name the same device.
    Write("sys/class/tty/ttyS0/dev",
          std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)) + "\n");
    Write("sys/class/tty/ttyS0/type", "4\n");
    Link("dev/ttyS0", m_tty);
    Link("ports/COM3", m_tty);
    EXPECT_EQ(Fixed().Description(1), "system console");
    EXPECT_EQ(InDeviceDir().Description(3), "system console");

    Write("sys/class/tty/console/active", "tty0\n");
    EXPECT_EQ(Fixed().Description(1), "Serial port");
}

TEST_F(PortNamesTest, EnvironmentChoosesTheDeviceDirectory) {
    Link("ports/COM7", m_tty);
    // The value is copied into a string at once, because a later setenv may overwrite what the
    // getenv pointer shows.
    const char *saved = std::getenv("PELMORA_DEVICE_DIR");
    const std::string previous = saved != nullptr ? saved : "";

    // The value has a trailing slash, and WatchedDirectory comes back without it.
    setenv("PELMORA_DEVICE_DIR", (Path("ports") + "/").c_str(), 1);
    const PortNames fromDirectory = PortNames::FromEnvironment();
    // An empty value counts as unset and falls back to the fixed table under /dev.
    setenv("PELMORA_DEVICE_DIR", "", 1);
    const PortNames fromEmpty = PortNames::FromEnvironment();
    // Both maps are built before the variable is restored, so the checks below read what each map
    // took from the environment, and later tests see the old value.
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
