// The real-driver tests run inside the guest: before the first, the adapter that the guest
// booted with has to be up (USB enumeration goes on after the guest's first program starts).
#include "tests/real-drivers/HostLink.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (pelmora::test::ResultsDir().empty()) {
        std::fprintf(stderr, "real-driver-tests run only in the real-driver guest "
                             "(scripts/real-drivers)\n");
        return 1;
    }
    if (!pelmora::test::WaitUntil(
            [] { return pelmora::test::UsbTtyWithSerial("PELMORA-A").has_value(); },
            std::chrono::seconds(60))) {
        std::fprintf(stderr, "the guest's FTDI adapter did not come up\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
