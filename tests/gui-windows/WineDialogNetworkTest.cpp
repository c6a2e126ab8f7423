// pelmora.exe's window under Wine with a ports file's network port: pelmora-sim behind Debian's
// ser2net on this side, the driver using the window from the same Wine desktop with the
// keyboard. The entry must be listed with its URL and description, and the reset through it
// must carry the lines of the same reset on the instrument's own port, at their rates.
#include "tests/support/RunProgram.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WinePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;

TEST(WineDialog, ListsThePortsFileEntryAndResetsThroughItFromTheKeyboard) {
    for (const char *program : {PELMORA_WINDOWS_GUI_PATH, PELMORA_DIALOG_DRIVER_PATH}) {
        ASSERT_TRUE(fs::exists(program)) << program << " is not built (scripts/build-windows)";
    }
    // Slow answers, so that the driver sees the window answer while the reset runs.
    test::SimProcess sim({"--reply-delay", "100"}, 7);
    const test::Ser2netProcess server(sim.SlavePath(), test::Ser2netProcess::Mode::Rfc2217);
    const std::string portsFile = sim.DeviceDir() + "/ports";
    std::ofstream(portsFile) << "COM9 " << server.Url() << " Bench 3 driver\n";
    const test::ScopedEnv onlyThisFile("PELMORA_PORTS_FILE", test::OnDriveZ(portsFile));

    const test::ProgramResult driver = test::RunProgram(
        PELMORA_WINE_DESKTOP,
        {PELMORA_WINE_PREFIX, "--", "wine", PELMORA_DIALOG_DRIVER_PATH, "--network",
         PELMORA_WINDOWS_GUI_PATH, "9", server.Url(), "Bench 3 driver"});
    EXPECT_EQ(driver.exitStatus, 0) << driver.out << driver.err << server.Log();
    // Yes to erasing the saved settings, No to the calibration, all at 38400 baud.
    const std::vector<std::string> expected = {"38400\t\\r\\n",
                                               "38400\tTERMINAL OFF\\r\\n",
                                               "38400\t*IDN?\\r\\n",
                                               "38400\tERR?\\r\\n",
                                               "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n",
                                               "38400\t*RST 1;ERR?;LOCAL\\r\\n"};
    EXPECT_EQ(sim.Transcript(), expected) << driver.out;
}

// An instrument that answers nothing after its identity: the same boxes and lines, then one
// more box that says so.
TEST(WineDialog, SaysSoWhenTheInstrumentFallsSilentAfterItsIdentity) {
    for (const char *program : {PELMORA_WINDOWS_GUI_PATH, PELMORA_DIALOG_DRIVER_PATH}) {
        ASSERT_TRUE(fs::exists(program)) << program << " is not built (scripts/build-windows)";
    }
    test::SimProcess sim({"--silent-after-idn"}, 7);
    const test::Ser2netProcess server(sim.SlavePath(), test::Ser2netProcess::Mode::Rfc2217);
    const std::string portsFile = sim.DeviceDir() + "/ports";
    std::ofstream(portsFile) << "COM9 " << server.Url() << " Bench 3 driver\n";
    const test::ScopedEnv onlyThisFile("PELMORA_PORTS_FILE", test::OnDriveZ(portsFile));

    const test::ProgramResult driver = test::RunProgram(
        PELMORA_WINE_DESKTOP,
        {PELMORA_WINE_PREFIX, "--", "wine", PELMORA_DIALOG_DRIVER_PATH, "--network",
         PELMORA_WINDOWS_GUI_PATH, "9", server.Url(), "Bench 3 driver", "--falls-silent"});
    EXPECT_EQ(driver.exitStatus, 0) << driver.out << driver.err << server.Log();
    const std::vector<std::string> expected = {"38400\t\\r\\n",
                                               "38400\tTERMINAL OFF\\r\\n",
                                               "38400\t*IDN?\\r\\n",
                                               "38400\tERR?\\r\\n",
                                               "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n",
                                               "38400\t*RST 1;ERR?;LOCAL\\r\\n"};
    EXPECT_EQ(sim.Transcript(), expected) << driver.out;
}

} // namespace
} // namespace pelmora
