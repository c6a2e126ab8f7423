/*
 * Checks how a USB identity is read from a Windows hardware ID and instance ID. Also checks how
 * UsbIdentityText writes an identity, leaving out what a port's description already says. Each
 * identity holds vendor and product IDs, manufacturer, product, serial number, a by-id path and
 * the two Windows IDs, in that order.
 */
#include "serial/ports/UsbIdentity.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(UsbIdentity, WindowsIdsSpellOutVendorProductAndSerial) {
    const struct {
        const char *hardwareId;
        const char *instanceId;
        std::optional<UsbIdentity> expected;
    } cases[] = {
        {"FTDIBUS\\COMPORT&VID_0403&PID_6001", "FTDIBUS\\VID_0403+PID_6001+A12345A\\0000",
         UsbIdentity{"0403", "6001", "", "", "A12345", "", "FTDIBUS\\COMPORT&VID_0403&PID_6001",
                     "FTDIBUS\\VID_0403+PID_6001+A12345A\\0000"}},
        {"USB\\VID_2341&PID_0043&REV_0001", "USB\\VID_2341&PID_0043\\85736323",
         UsbIdentity{"2341", "0043", "", "", "85736323", "", "USB\\VID_2341&PID_0043&REV_0001",
                     "USB\\VID_2341&PID_0043\\85736323"}},
        // No serial number: Windows makes the last part up, with '&' in it.
        {"USB\\Vid_1A86&Pid_7523&Rev_0264", "USB\\VID_1A86&PID_7523\\5&2F3A1B&0&2",
         UsbIdentity{"1a86", "7523", "", "", "", "", "USB\\Vid_1A86&Pid_7523&Rev_0264",
                     "USB\\VID_1A86&PID_7523\\5&2F3A1B&0&2"}},
        // The IDs in the instance ID alone.
        {"", "USB\\VID_2341&PID_0043\\1",
         UsbIdentity{"2341", "0043", "", "", "1", "", "", "USB\\VID_2341&PID_0043\\1"}},
        // A port on the motherboard, and IDs that are cut short or not hexadecimal.
        {"*PNP0501", "ACPI\\PNP0501\\1", std::nullopt},
        {"USB\\VID_04", "USB\\VID_04", std::nullopt},
        {"USB\\VID_04G3&PID_6001", "", std::nullopt},
    };
    for (const auto &c : cases) {
        // The FTDI serial drops the one character after A12345 in the instance ID, and hex digits
        // are lower-cased (1A86 gives 1a86). A last part with '&' in it gives no serial, and an
        // empty hardware ID leaves the IDs to the instance ID. No VID and PID, a cut-short pair,
        // or a non-hex digit such as G gives no identity at all.
        EXPECT_EQ(UsbIdentityOfWindowsIds(c.hardwareId, c.instanceId), c.expected) << c.instanceId;
    }
}

TEST(UsbIdentity, TextSaysWhatTheDescriptionDoesNot) {
    const UsbIdentity linux{"0403",   "6001",
                            "FTDI",   "FT232R USB UART",
                            "A12345", "/dev/serial/by-id/usb-FTDI-if00-port0",
                            "",       ""};
    // The description already holds manufacturer, product, serial and by-id path, so only the IDs
    // remain. With an empty description every field follows, the serial behind its label.
    EXPECT_EQ(UsbIdentityText(linux, "FTDI FT232R USB UART, serial A12345, "
                                     "/dev/serial/by-id/usb-FTDI-if00-port0"),
              "USB 0403:6001");
    EXPECT_EQ(UsbIdentityText(linux, ""), "USB 0403:6001, FTDI, FT232R USB UART, serial A12345, "
                                          "/dev/serial/by-id/usb-FTDI-if00-port0");
    const UsbIdentity windows{"2341",
                              "0043",
                              "Arduino",
                              "",
                              "85736323",
                              "",
                              "USB\\VID_2341&PID_0043",
                              "USB\\VID_2341&PID_0043\\85736323"};
    // The description holds Arduino, so the manufacturer is left out and the empty product is
    // skipped. The serial and both Windows IDs stay, each with its label.
    EXPECT_EQ(UsbIdentityText(windows, "Arduino Uno (COM7)"),
              "USB 2341:0043, serial 85736323, hardware ID USB\\VID_2341&PID_0043, instance ID "
              "USB\\VID_2341&PID_0043\\85736323");
}

} // namespace
} // namespace pelmora
