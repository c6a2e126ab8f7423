/*
 * Checks how a usb: port name picks one adapter from a list of USB ports, either by serial number
 * or by a vendor:product pair. Also checks the problem text given when the name matches no adapter
 * or several. The parse test fixes when the text after usb: counts as an ID pair and when it
 * counts as a serial number.
 */
#include "serial/ports/UsbPortForm.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Builds a port numbered n whose identity holds only vendor, product and serial; every other field
// is empty.
UsbPort Adapter(int n, const char *vendor, const char *product, const char *serial) {
    return {n, UsbIdentity{vendor, product, "", "", serial, "", "", ""}};
}

TEST(UsbPortForm, ChoosesTheOneAdapterTheFormNames) {
    const std::vector<UsbPort> ports = {
        Adapter(33, "0403", "6001", "A12345"), Adapter(34, "0403", "6001", "B67890"),
        Adapter(97, "2341", "0043", ""),
        Adapter(98, "2341", "0043", "abc:1"), // a serial number with a colon in it
    };
    const struct {
        const char *text;
        std::optional<int> number;
        const char *problem;
    } cases[] = {
        {"usb:A12345", 33, ""},
        {"USB:a12345", 33, ""}, // Windows spells serial numbers in capitals
        {"usb:B67890", 34, ""},
        {"usb:abc:1", 98, ""},
        {"usb:2341:0043",
         {},
         "'usb:2341:0043' matches 2 USB adapters, COM97 (2341:0043), COM98 "
         "(2341:0043, serial abc:1): name one by its serial number "
         "(usb:SERIAL) or its port"},
        {"usb:0403:6001",
         {},
         "'usb:0403:6001' matches 2 USB adapters, COM33 (0403:6001, serial "
         "A12345), COM34 (0403:6001, serial B67890): name one by its serial "
         "number (usb:SERIAL) or its port"},
        {"usb:A1234",
         {},
         "'usb:A1234' matches no USB adapter; present: COM33 (0403:6001, serial "
         "A12345), COM34 (0403:6001, serial B67890), COM97 (2341:0043), COM98 "
         "(2341:0043, serial abc:1)"},
        {"usb:",
         {},
         "'usb:' names no adapter: use usb:SERIAL or usb:VID:PID (hexadecimal, as "
         "0403:6001)"},
    };
    for (const auto &c : cases) {
        // On a match, number is set and problem is empty; otherwise number is empty and problem
        // says why. Serials match whole and regardless of case, so A1234 matches nothing. abc:1
        // counts as a serial because it is not a pair of four hex digits. A pair shared by two
        // ports lists both, and COM97 is shown without a serial.
        const UsbPortChoice choice = ChooseUsbPort(c.text, ports);
        EXPECT_EQ(choice.number, c.number) << c.text;
        EXPECT_EQ(choice.problem, c.problem) << c.text;
    }
    // With no ports at all, the problem says none is present instead of listing them.
    EXPECT_EQ(ChooseUsbPort("usb:A12345", {}).problem,
              "'usb:A12345' matches no USB adapter; none is present");
}

TEST(UsbPortForm, VendorAndProductAreFourHexadecimalDigitsEach) {
    const struct {
        const char *text;
        UsbPortForm form;
    } cases[] = {
        {"usb:0403:6001", {"", "0403", "6001"}},    {"usb:1A86:7523", {"", "1a86", "7523"}},
        {"usb:403:6001", {"403:6001", "", ""}}, // not an ID pair: a serial number
        {"usb:0403:60011", {"0403:60011", "", ""}}, {"usb:04g3:6001", {"04g3:6001", "", ""}},
    };
    for (const auto &c : cases) {
        std::string problem;
        // Only exactly four hex digits on each side make an ID pair, which is lower-cased. Three
        // or five digits, or a g, make the whole text a serial number.
        const std::optional<UsbPortForm> form = ParseUsbPortForm(c.text, problem);
        ASSERT_TRUE(form) << c.text;
        EXPECT_EQ(form->serialNumber, c.form.serialNumber) << c.text;
        EXPECT_EQ(form->vendorId, c.form.vendorId) << c.text;
        EXPECT_EQ(form->productId, c.form.productId) << c.text;
    }
    // The form needs usb: at the very start; a path that merely contains it is not a usb form.
    EXPECT_FALSE(HasUsbForm("us:1"));
    EXPECT_FALSE(HasUsbForm("/dev/usb:1"));
}

} // namespace
} // namespace pelmora
