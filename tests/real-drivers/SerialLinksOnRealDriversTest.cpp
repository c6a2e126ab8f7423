// udev in the guest names each USB adapter as a desktop does: a /dev/serial/by-id link made of
// its USB strings and serial number, a by-path link for where it is plugged in, and the node in
// the dialout group. The links come and go with the adapter.
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using test::PluggedAdapter;
using test::WaitUntil;

std::string ByIdLink(const std::string &serial) {
    return "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_" + serial + "-if00-port0";
}

// The by-path links that lead to this node.
std::vector<std::string> ByPathLinksTo(const std::string &tty) {
    std::vector<std::string> links;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/dev/serial/by-path", error)) {
        if (fs::canonical(entry.path(), error) == "/dev/" + tty) {
            links.push_back(entry.path().string());
        }
    }
    return links;
}

void ExpectNamedAsOnADesktop(const std::string &serial, const std::string &tty) {
    std::error_code error;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(ByIdLink(serial)); }, std::chrono::seconds(10)))
        << ByIdLink(serial);
    EXPECT_EQ(fs::canonical(ByIdLink(serial), error), "/dev/" + tty);
    EXPECT_EQ(ByPathLinksTo(tty).size(), 1u);
    struct stat node {};
    ASSERT_EQ(::stat(("/dev/" + tty).c_str(), &node), 0);
    const group *dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    EXPECT_EQ(node.st_gid, dialout->gr_gid);
    EXPECT_EQ(node.st_mode & 0777, 0660u);
}

TEST(RealDriversUdev, TheBootAdapterHasItsLinks) {
    ExpectNamedAsOnADesktop("PELMORA-A", test::UsbTtyWithSerial("PELMORA-A").value_or("?"));
}

TEST(RealDriversUdev, APluggedAdapterGetsItsLinksAndLosesThemWhenUnplugged) {
    std::string tty;
    {
        PluggedAdapter adapter("links", "PELMORA-L");
        tty = adapter.Tty();
        ExpectNamedAsOnADesktop("PELMORA-L", tty);
    }
    EXPECT_TRUE(
        WaitUntil([] { return !fs::exists(ByIdLink("PELMORA-L")); }, std::chrono::seconds(10)));
    EXPECT_TRUE(ByPathLinksTo(tty).empty());
}

} // namespace
} // namespace pelmora
