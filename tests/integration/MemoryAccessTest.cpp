// Instrument memory access against the simulated instrument: the lines on the wire, the byte
// order of the values, the chunks of a block, and what a bad or missing reply does.
#include "instrument/MemoryAccess.h"
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestTickClock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using test::ScopedEnv;
using test::SimProcess;
using Lines = std::vector<std::string>;

// A simulator with the port open at its rate, its limits counted on a clock of the test's own.
class SimPort {
public:
    // The body runs after every member has been built, so the port opens only once the simulator
    // runs and PELMORA_DEVICE_DIR points at it.
    explicit SimPort(std::vector<std::string> simArgs)
        : sim(std::move(simArgs)), deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir()) {
        EXPECT_TRUE(port.OpenPort(sim.Port(), 38400));
    }

    SimProcess sim;
    ScopedEnv deviceDir;
    test::TestTickClock ticks;
    // The port's limits run on ticks, so a test reads from Elapsed how long a call waited. An
    // unanswered query with a 1000 ms limit shows 1001: the limit plus the tick that ends the
    // wait.
    CComPort port{MakePlatformSerialBackend(), ticks.Clock()};
};

// The line as the simulator records it: the rate, a tab, then the command with \r written as two
// characters. For example, ReadLine(1000, 64, 1) gives 38400, a tab, and !!READ 1000, 64, 1\r.
std::string ReadLine(int address, int size, int lastField) {
    return "38400\t!!READ " + std::to_string(address) + ", " + std::to_string(size) + ", " +
           std::to_string(lastField) + "\\r";
}

// A write line always carries ;ERR? after its three fields.
std::string WriteLine(int address, int value, int lastField) {
    return "38400\t!!WRITE " + std::to_string(address) + ", " + std::to_string(value) + ", " +
           std::to_string(lastField) + ";ERR?\\r";
}

// Shared by the PrintTo overloads, so gtest names each case instead of dumping the struct's bytes.
void PrintCaseName(const char *name, std::ostream *os) {
    *os << name;
}

// ---- cells ----

enum class Cell { Float, Short, Byte };

struct CellReadCase {
    const char *name;
    Cell cell;
    std::vector<std::string> simArgs;
    bool lastFieldZero;
    // The expected value is compared as a bit pattern, so a float whose bits are no number still
    // compares exactly.
    std::optional<std::uint32_t> bits; // the value read, as its bit pattern; none: it fails
};
void PrintTo(const CellReadCase &c, std::ostream *os) {
    PrintCaseName(c.name, os);
}

constexpr int kCellAddress = 100;

// Reads the cell into a variable that holds a marker, and checks that a failed read leaves it.
std::optional<std::uint32_t> ReadCellBits(CComPort &port, Cell cell, bool lastFieldZero) {
    // Each cell type starts its variable at a marker (-7.5f, 12345, 42). A failed read that still
    // wrote to the variable then shows as a changed marker.
    switch (cell) {
    case Cell::Float: {
        const float marker = -7.5f;
        float value = marker;
        if (MemReadFloat(port, kCellAddress, lastFieldZero, value)) {
            return std::bit_cast<std::uint32_t>(value);
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(marker));
        return std::nullopt;
    }
    case Cell::Short: {
        short value = 12345;
        if (MemReadShort(port, kCellAddress, lastFieldZero, value)) {
            // The cast to 16 bits unsigned keeps, for example, the short -256 as 0xFF00 instead of
            // extending its sign to 32 bits.
            return static_cast<std::uint16_t>(value);
        }
        EXPECT_EQ(value, 12345);
        return std::nullopt;
    }
    case Cell::Byte: {
        unsigned char value = 42;
        if (MemReadByte(port, kCellAddress, lastFieldZero, value)) {
            return value;
        }
        EXPECT_EQ(value, 42);
        return std::nullopt;
    }
    }
    // Reached only for a Cell outside its three enumerators; it keeps every path returning a
    // value.
    return std::nullopt;
}

int CellSize(Cell cell) {
    // Bytes per cell, which is also the size field of the expected read line.
    return cell == Cell::Float ? 4 : cell == Cell::Short ? 2 : 1;
}

class CellRead : public ::testing::TestWithParam<CellReadCase> {};

TEST_P(CellRead, SendsOneLineAndTakesTheFirstPairAsTheLowByte) {
    const CellReadCase &c = GetParam();
    SimPort link(c.simArgs);
    EXPECT_EQ(ReadCellBits(link.port, c.cell, c.lastFieldZero), c.bits);
    // The transcript is exactly one read line in every case, failed ones included, so a wrong or
    // missing reply is never asked again.
    EXPECT_EQ(link.sim.Transcript(),
              Lines{ReadLine(kCellAddress, CellSize(c.cell), c.lastFieldZero ? 0 : 1)});
}

// Memory bytes are given low byte first: "0000803F" reads as 0x3F800000 and "FF00" as the short
// 0x00FF. A reply must hold exactly two hex digits per byte, so 7 or 9 digits fail for a float.
INSTANTIATE_TEST_SUITE_P(
    Memory, CellRead,
    ::testing::Values(
        CellReadCase{"FloatOne", Cell::Float, {"--memory", "100=0000803F"}, false, 0x3F800000},
        CellReadCase{"FloatLowerCase",
                     Cell::Float,
                     {"--memory", "100=0000803F", "--lower-case-hex"},
                     true,
                     0x3F800000},
        // The bit pattern goes in as it is, also one that is no number.
        CellReadCase{"FloatNaNBits", Cell::Float, {"--memory", "100=0100C07F"}, false, 0x7FC00001},
        CellReadCase{"ShortLowByteFirst", Cell::Short, {"--memory", "100=FF00"}, false, 0x00FF},
        CellReadCase{"ShortHighByteSecond", Cell::Short, {"--memory", "100=00FF"}, true, 0xFF00},
        CellReadCase{"Byte", Cell::Byte, {"--memory", "100=FF"}, false, 0xFF},
        CellReadCase{"Float7Digits", Cell::Float, {"--read-reply", "0000803"}, false, {}},
        CellReadCase{"Float9Digits", Cell::Float, {"--read-reply", "0000803F0"}, false, {}},
        CellReadCase{"Short3Digits", Cell::Short, {"--wrong-read-length", "1:-1"}, false, {}},
        CellReadCase{"Short5Digits", Cell::Short, {"--wrong-read-length", "1:1"}, false, {}},
        CellReadCase{"Byte1Digit", Cell::Byte, {"--read-reply", "F"}, false, {}},
        CellReadCase{"Byte3Digits", Cell::Byte, {"--read-reply", "FFF"}, false, {}},
        CellReadCase{"NoReply", Cell::Short, {"--skip-read-reply", "1"}, false, {}},
        // Right length, but not all hexadecimal digits: no reading of the cell.
        CellReadCase{"FloatNotHex", Cell::Float, {"--read-reply", "0000803G"}, false, {}},
        CellReadCase{"ByteSpaceDigit", Cell::Byte, {"--read-reply", " 5"}, false, {}},
        CellReadCase{"ByteSigned", Cell::Byte, {"--read-reply", "-1"}, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- blocks ----

struct BlockReadCase {
    const char *name;
    int length;
    std::vector<std::string> simArgs;
    bool succeeds;
    Lines wire;
};
void PrintTo(const BlockReadCase &c, std::ostream *os) {
    PrintCaseName(c.name, os);
}

constexpr int kBlockAddress = 1000;
// 130 bytes from 1000 come in chunks of at most 64: 64 from 1000, 64 from 1064, and the last 2
// from 1128.
const Lines kChunksOf130 = {ReadLine(1000, 64, 1), ReadLine(1064, 64, 1), ReadLine(1128, 2, 1)};

class BlockRead : public ::testing::TestWithParam<BlockReadCase> {};

TEST_P(BlockRead, AsksFor64BytesAtATime) {
    const BlockReadCase &c = GetParam();
    SimPort link(c.simArgs);
    // The simulator's cells hold the low byte of their address.
    std::vector<unsigned char> buffer(200, 0xEE);
    EXPECT_EQ(MemReadBlock(link.port, kBlockAddress, false, buffer.data(), c.length), c.succeeds);
    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
        // On success, byte i is (1000 + i) & 0xFF; byte 0 is 0xE8, since 1000 is 0x3E8. On failure
        // the whole buffer must still be 0xEE, so answered chunks are not copied in either.
        const int expected = c.succeeds && i < c.length ? (kBlockAddress + i) & 0xFF : 0xEE;
        ASSERT_EQ(buffer[i], expected) << "byte " << i;
    }
    EXPECT_EQ(link.sim.Transcript(), c.wire);
}

// A length of 0 succeeds and a negative length fails, and neither sends a line. In ChunkNotHex,
// "0x01" has the four characters two bytes need, but the x is not a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Memory, BlockRead,
    ::testing::Values(
        BlockReadCase{"OneChunk", 64, {}, true, {ReadLine(1000, 64, 1)}},
        BlockReadCase{"OneByteMore", 65, {}, true, {ReadLine(1000, 64, 1), ReadLine(1064, 1, 1)}},
        BlockReadCase{"ThreeChunks", 130, {"--lower-case-hex"}, true, kChunksOf130},
        BlockReadCase{"Empty", 0, {}, true, {}}, BlockReadCase{"NegativeLength", -1, {}, false, {}},
        // The missing chunk costs its 3000 ms; the third is still asked for.
        BlockReadCase{
            "SecondChunkUnanswered", 130, {"--skip-read-reply", "2"}, false, kChunksOf130},
        BlockReadCase{"LastChunkTooLong", 130, {"--wrong-read-length", "3:2"}, false, kChunksOf130},
        // Right in total, but the second chunk's bytes would land one address off.
        BlockReadCase{"ShortChunkThenLongChunk",
                      130,
                      {"--wrong-read-length", "1:-2", "--wrong-read-length", "2:2"},
                      false,
                      kChunksOf130},
        BlockReadCase{"ChunkNotHex", 2, {"--read-reply", "0x01"}, false, {ReadLine(1000, 2, 1)}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MemoryBlockRead, StopsAtTheFirstChunkAfterThePortHasGone) {
    // The instrument goes away when the second chunk is asked for; four chunks are wanted.
    SimPort link({"--hangup-after", "2"});
    std::vector<unsigned char> buffer(256, 0xEE);
    EXPECT_FALSE(MemReadBlock(link.port, kBlockAddress, false, buffer.data(), 256));
    // One chunk's limit, not one per remaining chunk.
    EXPECT_LT(link.ticks.Elapsed(), 2 * 3000u);
    EXPECT_FALSE(link.port.IsOpen());
    // The first chunk was answered, yet the failed read leaves the whole buffer as it was.
    EXPECT_EQ(buffer, std::vector<unsigned char>(256, 0xEE));
    EXPECT_EQ(link.sim.Transcript(), (Lines{ReadLine(1000, 64, 1), ReadLine(1064, 64, 1)}));

    // Later block reads and formatted queries on the gone port fail at once.
    const std::uint32_t before = link.ticks.Elapsed();
    EXPECT_FALSE(MemReadBlock(link.port, kBlockAddress, false, buffer.data(), 256));
    std::string reply = "old";
    // The reply string is emptied even though the query fails without sending anything.
    EXPECT_FALSE(QueryFormatted(link.port, reply, "ERR?\r"));
    EXPECT_EQ(reply, "");
    // No tick has passed, so neither call waited out a limit on the closed port.
    EXPECT_EQ(link.ticks.Elapsed(), before);
}

// ---- writes ----

struct WriteCase {
    const char *name;
    int address;
    bool lastFieldZero;
    // A plain function pointer: the capture-less lambdas in the cases convert to it.
    bool (*write)(CComPort &port, int address, bool lastFieldZero);
    Lines wire;
};
void PrintTo(const WriteCase &c, std::ostream *os) {
    PrintCaseName(c.name, os);
}

const unsigned char kThreeBytes[] = {1, 2, 3};

class Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Write, SendsOneLinePerByteLowByteFirstAndTheInstrumentKeepsThem) {
    const WriteCase &c = GetParam();
    // Memory starts filled with 00, so any byte read back nonzero was put there by the write.
    SimPort link({"--memory-fill", "00"});
    EXPECT_TRUE(c.write(link.port, c.address, c.lastFieldZero));
    // What the simulated memory now holds at the addresses written.
    std::vector<unsigned char> stored(c.wire.size());
    ASSERT_TRUE(MemReadBlock(link.port, c.address, c.lastFieldZero, stored.data(),
                             static_cast<int>(stored.size())));
    Lines wire = link.sim.Transcript();
    if (!c.wire.empty()) {
        // The read-back's single read line is the last record. A zero-length block read sends no
        // line, so it is removed only when bytes were read.
        wire.pop_back(); // the read back
    }
    EXPECT_EQ(wire, c.wire);
    for (size_t k = 0; k < stored.size(); ++k) {
        // Each expected line is rebuilt from the byte that was read back, so the line sent must
        // match what the instrument kept.
        EXPECT_EQ(WriteLine(c.address + static_cast<int>(k), stored[k], c.lastFieldZero ? 0 : 1),
                  c.wire[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Memory, Write,
    ::testing::Values(
        WriteCase{"FloatOne",
                  100,
                  false,
                  [](CComPort &p, int a, bool z) { return MemWriteFloat(p, a, z, 1.0f); },
                  {WriteLine(100, 0, 1), WriteLine(101, 0, 1), WriteLine(102, 128, 1),
                   WriteLine(103, 63, 1)}},
        WriteCase{"Short258",
                  10,
                  true,
                  [](CComPort &p, int a, bool z) { return MemWriteShort(p, a, z, 258); },
                  {WriteLine(10, 2, 0), WriteLine(11, 1, 0)}},
        WriteCase{"NegativeShort",
                  10,
                  false,
                  [](CComPort &p, int a, bool z) { return MemWriteShort(p, a, z, -2); },
                  {WriteLine(10, 254, 1), WriteLine(11, 255, 1)}},
        WriteCase{"Byte",
                  7,
                  false,
                  [](CComPort &p, int a, bool z) { return MemWriteByte(p, a, z, 255); },
                  {WriteLine(7, 255, 1)}},
        WriteCase{"BlockAcrossAddressZero",
                  -2,
                  false,
                  [](CComPort &p, int a, bool z) { return MemWriteBlock(p, a, z, kThreeBytes, 3); },
                  {WriteLine(-2, 1, 1), WriteLine(-1, 2, 1), WriteLine(0, 3, 1)}},
        WriteCase{"EmptyBlock",
                  5,
                  false,
                  [](CComPort &p, int a, bool z) { return MemWriteBlock(p, a, z, kThreeBytes, 0); },
                  {}},
        WriteCase{
            "NegativeLengthBlock",
            5,
            false,
            [](CComPort &p, int a, bool z) { return MemWriteBlock(p, a, z, kThreeBytes, -3); },
            {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MemoryWrite, FailsAtOnceWhenThePortIsNotOpen) {
    SimPort link({});
    link.port.Close();
    EXPECT_FALSE(MemWriteFloat(link.port, 100, false, 1.0f));
    // On a closed port even a zero-length block write fails, while on an open port it succeeds
    // without sending anything.
    EXPECT_FALSE(MemWriteBlock(link.port, 100, false, kThreeBytes, 0));
    // Neither write waited out a limit nor reached the wire.
    EXPECT_EQ(link.ticks.Elapsed(), 0u);
    EXPECT_EQ(link.sim.Transcript(), Lines{});
}

TEST(MemoryWrite, FailsWhenThePortClosesItselfOnTheWay) {
    // The instrument goes away after the second line.
    SimPort link({"--hangup-after", "2"});
    // After the second byte's line the instrument is gone, so bytes 3 and 4 are never sent and the
    // port closes itself.
    EXPECT_FALSE(MemWriteFloat(link.port, 100, false, 1.0f));
    EXPECT_FALSE(link.port.IsOpen());
    EXPECT_EQ(link.sim.Transcript(), (Lines{WriteLine(100, 0, 1), WriteLine(101, 0, 1)}));
}

TEST(MemoryWrite, RefusesAddressesBeyondTheIntRange) {
    SimPort link({});
    // Four bytes from 2147483645 would reach 2147483648, and two bytes from 2147483647 also reach
    // it. Both calls are refused before sending.
    EXPECT_FALSE(MemWriteFloat(link.port, 2147483645, false, 1.0f));
    std::vector<unsigned char> buffer(2);
    EXPECT_FALSE(MemReadBlock(link.port, 2147483647, false, buffer.data(), 2));
    EXPECT_EQ(link.sim.Transcript(), Lines{});
}

// ---- formatted queries ----

TEST(QueryFormatted, SendsTheFormattedLineAndReturnsTheReply) {
    SimPort link({});
    std::string reply = "old";
    // The arguments fill in the format as in printf. The cells at 100 and 101 hold 0x64 and 0x65,
    // so the reply "6465" replaces "old".
    EXPECT_TRUE(QueryFormatted(link.port, reply, "!!READ %d, %d, %d\r", 100, 2, 0));
    EXPECT_EQ(reply, "6465");
    EXPECT_EQ(link.sim.Transcript(), Lines{ReadLine(100, 2, 0)});
}

TEST(QueryFormatted, NoReplyWithinTheLimitLeavesTheStringEmpty) {
    SimPort link({"--silent"});
    std::string reply = "old";
    EXPECT_FALSE(QueryFormatted(link.port, reply, "ERR?\r"));
    // The query's limit is 1000 ticks, and the tick after it ends the wait, giving 1001.
    EXPECT_EQ(link.ticks.Elapsed(), 1001u);
    EXPECT_EQ(reply, "");
}

} // namespace
} // namespace pelmora
