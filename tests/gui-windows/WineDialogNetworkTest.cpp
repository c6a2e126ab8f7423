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

// Yes to erasing the saved settings, No to the calibration, all at 38400 baud.
const std::vector<std::string> kResetThroughTheServer = {
    "38400\t\\r\\n",     "38400\tTERMINAL OFF\\r\\n",           "38400\t*IDN?\\r\\n",
    "38400\tERR?\\r\\n", "38400\t*RST;*RST 1;ERR?;LOCAL\\r\\n", "38400\t*RST 1;ERR?;LOCAL\\r\\n"};

// The instrument behind ser2net as the ports file's COM9, reset by the driver from the keyboard;
// what the instrument heard.
std::vector<std::string> ResetThroughThePortsFile(const std::vector<std::string> &simOptions,
                                                  const std::vector<std::string> &driverOptions) {
    for (const char *program : {PELMORA_WINDOWS_GUI_PATH, PELMORA_DIALOG_DRIVER_PATH}) {
        EXPECT_TRUE(fs::exists(program)) << program << " is not built (scripts/build-windows)";
    }
    test::SimProcess sim(simOptions, 7);
    const test::Ser2netProcess server(sim.SlavePath(), test::Ser2netProcess::Mode::Rfc2217);
    const std::string portsFile = sim.DeviceDir() + "/ports";
    std::ofstream(portsFile) << "COM9 " << server.Url() << " Bench 3 driver\n";
    const test::ScopedEnv onlyThisFile("PELMORA_PORTS_FILE", test::OnDriveZ(portsFile));

    std::vector<std::string> arguments = {PELMORA_WINE_PREFIX,
                                          "--",
                                          "wine",
                                          PELMORA_DIALOG_DRIVER_PATH,
                                          "--network",
                                          PELMORA_WINDOWS_GUI_PATH,
                                          "9",
                                          server.Url(),
                                          "Bench 3 driver"};
    arguments.insert(arguments.end(), driverOptions.begin(), driverOptions.end());
    const test::ProgramResult driver = test::RunProgram(PELMORA_WINE_DESKTOP, arguments);
    EXPECT_EQ(driver.exitStatus, 0) << driver.out << driver.err << server.Log();
    return sim.Transcript();
}

TEST(WineDialog, ListsThePortsFileEntryAndResetsThroughItFromTheKeyboard) {
    // Slow answers, so that the driver sees the window answer while the reset runs.
    EXPECT_EQ(ResetThroughThePortsFile({"--reply-delay", "100"}, {}), kResetThroughTheServer);
}

// An instrument that answers nothing after its identity: the same boxes and lines, then one
// more box that says so.
TEST(WineDialog, SaysSoWhenTheInstrumentFallsSilentAfterItsIdentity) {
    EXPECT_EQ(ResetThroughThePortsFile({"--silent-after-idn"}, {"--falls-silent"}),
              kResetThroughTheServer);
}

} // namespace
} // namespace pelmora
