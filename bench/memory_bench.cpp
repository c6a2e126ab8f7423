// Times instrument memory access against the simulated instrument on a pseudo-terminal: a
// 4 KiB block read (64 exchanges of 64 bytes) and a float write (4 exchanges of one byte),
// with a float read beside them, and gives the time per exchange. A pseudo-terminal moves
// bytes at once, so the figures are the program's own cost plus the simulator's; the time
// the same bytes would take on a real line at 38400 or 9600 baud is printed beside them.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "instrument/FormatText.h"
#include "instrument/MemoryAccess.h"
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::bench {

namespace {

using test::ScopedEnv;
using test::SimProcess;

constexpr int kBlockAddress = 4096;
constexpr int kBlockLength = 4096;
constexpr int kFloatAddress = 100;
constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr int kReplyEndBytes = 2; // "\r\n" after each reply

struct Workload {
    const char *name;
    int exchanges;
    int wireBytes;                       // sent and received, line endings included
    std::function<void(CComPort &)> run; // throws when the instrument's answers are wrong
};

void Expect(bool ok, const std::string &what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

int BlockReadWireBytes() {
    int bytes = 0;
    for (int offset = 0; offset < kBlockLength; offset += kBlockChunkSize) {
        bytes +=
            static_cast<int>(
                FormatText("!!READ %d, %d, 1\r", kBlockAddress + offset, kBlockChunkSize).size()) +
            2 * kBlockChunkSize + kReplyEndBytes;
    }
    return bytes;
}

int FloatWriteWireBytes() {
    int bytes = 0;
    for (int k = 0; k < 4; ++k) {
        // Values 0, 0, 128, 63 for 1.0; the answer to ERR? is "0".
        bytes += static_cast<int>(FormatText("!!WRITE %d, %d, 1;ERR?\r", kFloatAddress + k,
                                             k < 2    ? 0
                                             : k == 2 ? 128
                                                      : 63)
                                      .size()) +
                 1 + kReplyEndBytes;
    }
    return bytes;
}

std::vector<Workload> MakeWorkloads() {
    return {
        {"4 KiB block read", kBlockLength / kBlockChunkSize, BlockReadWireBytes(),
         [](CComPort &port) {
             std::vector<unsigned char> block(kBlockLength);
             Expect(MemReadBlock(port, kBlockAddress, false, block.data(), kBlockLength),
                    "the block read failed");
             // The simulator's cells hold the low byte of their address.
             for (int i = 0; i < kBlockLength; ++i) {
                 Expect(block[i] == ((kBlockAddress + i) & 0xFF), "the block read wrong bytes");
             }
         }},
        {"float write", 4, FloatWriteWireBytes(),
         [](CComPort &port) {
             Expect(MemWriteFloat(port, kFloatAddress, false, 1.0f), "the float write failed");
         }},
        {"float read", 1,
         static_cast<int>(FormatText("!!READ %d, 4, 1\r", kFloatAddress).size()) + 8 +
             kReplyEndBytes,
         [](CComPort &port) {
             float value = 0;
             Expect(MemReadFloat(port, kFloatAddress, false, value) && value == 1.0f,
                    "the float read did not give back the float written");
         }},
    };
}

double LineMs(int wireBytes, int baud) {
    return 1000.0 * wireBytes * kBitsPerByte / baud;
}

int Main(int argc, char **argv) {
    int runs = 50;
    if (argc == 3 && std::string_view(argv[1]) == "--runs") {
        runs = std::atoi(argv[2]);
    }
    if (argc != 1 && (argc != 3 || runs <= 0)) {
        std::fprintf(stderr, "usage: pelmora-memory-bench [--runs N]\n");
        return 2;
    }
    std::printf("memory access benchmark: %d timed runs per row, after one untimed run\n", runs);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());

    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    Expect(port.OpenPort(sim.Port(), 38400), "cannot open the simulated instrument's port");

    std::printf("  %-18s %9s %10s   %-30s %-30s %-26s %s\n", "", "exchanges", "wire bytes",
                "wall ms: median [min .. max]", "wall ms per exchange", "CPU ms (this process)",
                "line ms at 38400 / 9600");
    for (const Workload &work : MakeWorkloads()) {
        work.run(port); // warms the caches and checks the answers
        std::vector<double> wall;
        std::vector<double> cpu;
        for (int i = 0; i < runs; ++i) {
            const Stopwatch watch;
            work.run(port);
            const Cost cost = watch.Elapsed();
            wall.push_back(cost.wallMs);
            cpu.push_back(cost.cpuMs);
        }
        const Summary wallSummary = Summarize(wall);
        Summary perExchange = wallSummary;
        perExchange.median /= work.exchanges;
        perExchange.min /= work.exchanges;
        perExchange.max /= work.exchanges;
        std::printf("  %-18s %9d %10d   %-30s %-30s %-26s %.0f / %.0f\n", work.name, work.exchanges,
                    work.wireBytes, FormatSummary(wallSummary).c_str(),
                    FormatSummary(perExchange).c_str(), FormatSummary(Summarize(cpu)).c_str(),
                    LineMs(work.wireBytes, 38400), LineMs(work.wireBytes, 9600));
    }
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-memory-bench", pelmora::bench::Main, argc, argv);
}
