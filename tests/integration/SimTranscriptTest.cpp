// The simulator's record of what it received: there as soon as a line has ended, and not
// dependent on the client's timing.
#include "serial/ComPort.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pelmora {
namespace {

using test::ScopedEnv;
using test::SimProcess;
using Lines = std::vector<std::string>;

// A client slowed down between a line's carriage return and its line feed (a loaded
// machine) still has the line feed recorded with its own line, not with the next one.
TEST(SimTranscript, ALineFeedLateAfterItsCarriageReturnStaysWithItsLine) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ASSERT_TRUE(port.OpenPort(sim.Port(), 38400));
    port.Send("\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    port.Send("\nTERMINAL OFF\r\n");
    port.Close();
    EXPECT_EQ(sim.Transcript(), (Lines{"38400\t\\r\\n", "38400\tTERMINAL OFF\\r\\n"}));
}

// The last line a client sent is in the log while the client still holds the port, though no
// line comes after it.
TEST(SimTranscript, ALineIsInTheLogAsSoonAsItEnds) {
    SimProcess sim;
    const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CComPort port;
    ASSERT_TRUE(port.OpenPort(sim.Port(), 38400));
    port.Send("TERMINAL OFF\r\n");
    const Lines expected{"38400\tTERMINAL OFF\\r\\n"};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sim.TranscriptSoFar() != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sim.TranscriptSoFar(), expected);
    port.Send("*IDN?\r\n");
    port.Close();
    EXPECT_EQ(sim.Transcript(), (Lines{"38400\tTERMINAL OFF\\r\\n", "38400\t*IDN?\\r\\n"}));
}

// With --record-idle, a reader of the log while the simulator runs finds the last line's
// record ended once the line has been quiet that long; without it, the record stays open (no
// line end in the file) until the next byte.
TEST(SimTranscript, ARecordIdleLongEnoughIsWrittenWhileTheSimulatorRuns) {
    for (const bool idle : {false, true}) {
        SimProcess sim(idle ? std::vector<std::string>{"--record-idle", "50"}
                            : std::vector<std::string>{});
        const ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        CComPort port;
        ASSERT_TRUE(port.OpenPort(sim.Port(), 38400));
        port.Send("TERMINAL OFF\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::ostringstream log;
        log << std::ifstream(sim.DeviceDir() + "/transcript.log").rdbuf();
        EXPECT_EQ(log.str(), idle ? "38400\tTERMINAL OFF\\r\\n\n" : "38400\tTERMINAL OFF\\r\\n")
            << idle;
        port.Close();
    }
}

} // namespace
} // namespace pelmora
