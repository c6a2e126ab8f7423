// A reset, identify and memory access through the kernel's FTDI (ftdi_sio) and 16550 (8250)
// drivers: what reaches the host's simulator is byte for byte what a pseudo-terminal carries.
#include "tests/real-drivers/HostLink.h"
#include "tests/support/RunProgram.h"
#include "tests/support/UserTexts.h"
#include "tests/support/WireLines.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using test::Attempt;
using test::Concat;
using test::Lines;
using test::RunCli;
using test::SimRecord;
using Args = std::vector<std::string>;

// One port under test: its COM name, the simulator that records its traffic, the lines that
// finding the instrument sends, and the rate the later lines go at.
struct Device {
    const char *port;
    const char *sim;
    Lines connection; // what finding the instrument puts on the wire
    std::string rate;
};

// The adapter's instrument answers at 38400; the UART's at 9600, after the 38400 try.
const Device kDevices[] = {
    {"COM33", "ftdi0", Attempt("38400"), "38400"},
    {"COM2", "uart1", Concat({Attempt("38400"), Attempt("9600")}), "9600"},
};

// The record must be exactly the connection lines, then ERR?, then the two reset lines, in that
// order; line ends show as escaped \r\n text.
TEST(RealDrivers, ResetReachesTheInstrumentByteForByte) {
    for (const Device &device : kDevices) {
        SCOPED_TRACE(device.port);
        // Made before the command runs so that Since returns only this command's lines.
        const SimRecord record(device.sim);
        const auto result =
            RunCli({"reset", device.port, "--erase-saved=yes", "--reset-calibration=no"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_NE(result.out.find(test::user_texts::kSuccess), std::string::npos) << result.out;
        const std::string r = device.rate;
        EXPECT_EQ(record.Since(), Concat({device.connection,
                                          {r + "\tERR?\\r\\n", r + "\t*RST;*RST 1;ERR?;LOCAL\\r\\n",
                                           r + "\t*RST 1;ERR?;LOCAL\\r\\n"}}));
    }
}

TEST(RealDrivers, IdentifyNamesTheRate) {
    for (const Device &device : kDevices) {
        SCOPED_TRACE(device.port);
        const SimRecord record(device.sim);
        const auto result = RunCli({"identify", device.port});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // The rate found, then the instrument's identity as the simulator answers it.
        EXPECT_EQ(result.out, device.rate + " baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n");
        EXPECT_EQ(record.Since(), device.connection);
    }
}

// Each write is followed by a read of the same address, so the reads depend on this order: writing
// 1.5 as a float stores 0x3FC00000, and the read at 200 gives 1.5 back. A null out leaves the
// output unchecked, as for the block read.
TEST(RealDrivers, MemoryOfEachKind) {
    const struct {
        Args args;
        const char *out;
        const char *line;
    } cases[] = {
        {{"write", "200", "--float=1.5", "--yes"},
         "Wrote 1.5 (0x3FC00000) at 200.\n",
         "!!WRITE 200, 0, 1;ERR?"},
        {{"read", "200", "--float"}, "1.5 (0x3FC00000)\n", "!!READ 200, 4, 1"},
        {{"write", "10", "--short=258", "--yes"},
         "Wrote 258 (0x0102) at 10.\n",
         "!!WRITE 10, 2, 1;ERR?"},
        {{"read", "10", "--short"}, "258 (0x0102)\n", "!!READ 10, 2, 1"},
        {{"write", "-1", "--byte=7", "--yes"}, "Wrote 7 (0x07) at -1.\n", "!!WRITE -1, 7, 1;ERR?"},
        {{"read", "-1", "--byte"}, "7 (0x07)\n", "!!READ -1, 1, 1"},
        {{"read", "100", "--block=130"}, nullptr, "!!READ 100, 64, 1"},
    };
    for (const Device &device : kDevices) {
        for (const auto &c : cases) {
            // c.args[2] exists for every case since each has at least three entries.
            SCOPED_TRACE(std::string(device.port) + " " + c.args[0] + " " + c.args[2]);
            const SimRecord record(device.sim);
            // The port goes after the verb: {"write", "200", "--float=1.5", "--yes"} becomes mem
            // write COM33 200 --float=1.5 --yes.
            Args args = {"mem", c.args[0], device.port};
            args.insert(args.end(), c.args.begin() + 1, c.args.end());
            const auto result = RunCli(args);
            EXPECT_EQ(result.exitStatus, 0) << result.err;
            if (c.out != nullptr) {
                EXPECT_EQ(result.out, c.out);
            }
            const Lines wire = record.Since();
            // The connection lines must come first, unchanged; the line right after them is the
            // one this case checks.
            ASSERT_GT(wire.size(), device.connection.size());
            EXPECT_EQ(Lines(wire.begin(), wire.begin() + device.connection.size()),
                      device.connection);
            // Only the first command line is compared, ending in an escaped \r alone; the block
            // read of 130 bytes at 100 starts with a 64-byte chunk, so on COM2 it is "9600\t!!READ
            // 100, 64, 1\r".
            EXPECT_EQ(wire[device.connection.size()], device.rate + "\t" + c.line + "\\r");
        }
    }
}

} // namespace
} // namespace pelmora
