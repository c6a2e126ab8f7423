/*
 * Checks that port numbers 1 to 255 map to Win32 device paths and back. Numbers outside that range
 * give an empty path and are never present. Parsing accepts a path without the prefix or in lower
 * case, but rejects leading zeros, out-of-range numbers and other device names.
 */
#include "serial/ports/PortNames.h"

#include <gtest/gtest.h>

namespace {

using pelmora::PortNames;

TEST(PortNamesWin32, NumbersStandForDevicePathsAndBack) {
    const PortNames names = PortNames::FromEnvironment();
    EXPECT_EQ(names.DevicePath(1), "\\\\.\\COM1");
    EXPECT_EQ(names.DevicePath(255), "\\\\.\\COM255");
    EXPECT_EQ(names.DevicePath(0), "");
    EXPECT_EQ(names.DevicePath(256), "");
    EXPECT_FALSE(names.IsPresent(0));
    EXPECT_FALSE(names.IsPresent(256));

    const struct {
        const char *path;
        std::optional<int> number;
    } cases[] = {
        {"\\\\.\\COM5", 5},  {"\\\\.\\com12", 12}, {"COM255", 255},     {"\\\\.\\COM256", {}},
        {"\\\\.\\COM0", {}}, {"\\\\.\\COM05", {}}, {"\\\\.\\LPT1", {}}, {"", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(names.NumberForPath(c.path), c.number) << c.path;
    }
}

} // namespace
