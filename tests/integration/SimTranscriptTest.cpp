// The simulator's record of what it received must not depend on the client's timing.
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

// With --record-idle, a reader of the log while the simulator runs finds the last line's
// record once the line has been quiet that long; without it, only the next byte writes it.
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
        EXPECT_EQ(log.str(), idle ? "38400\tTERMINAL OFF\\r\\n\n" : "") << idle;
        port.Close();
    }
}

} // namespace
} // namespace pelmora
