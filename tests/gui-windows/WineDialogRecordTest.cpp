// What pelmora.exe's window keeps of a reset under Wine: the driver makes the reset from the
// keyboard on COM5 of the window tests' prefix, where pelmora-sim plays the instrument. The
// record must be that of pelmora-cli.exe for the same reset but for the time and the program,
// and that of the Linux pelmora-cli but for the port, its device and who ran it where. The
// window's "Reset history..." then shows the table that `pelmora-cli history` prints of it.
#include "record/RecordFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WinePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The record file the Windows programs keep by default in the prefix, whoever its user is.
std::vector<fs::path> DefaultRecordFilesOfThePrefix() {
    std::vector<fs::path> files;
    const fs::path users = fs::path(PELMORA_WINE_PREFIX) / "drive_c" / "users";
    if (!fs::exists(users)) {
        return files;
    }
    for (const auto &user : fs::directory_iterator(users)) {
        const fs::path file = user.path() / "AppData" / "Local" / "Pelmora" / "resets.jsonl";
        if (fs::exists(file)) {
            files.push_back(file);
        }
    }
    return files;
}

// The lines of text that follow the prefix in the output.
std::vector<std::string> LinesAfter(const std::string &prefix, const std::string &output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with(prefix)) {
            lines.push_back(line.substr(prefix.size()));
        } else if (prefix.empty() && !line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// While it lives, PELMORA_RECORD_FILE is not set at all: the programs keep their record in
// their default place. The tests' own empty value comes back after.
class NoRecordFileNamed {
public:
    NoRecordFileNamed() { ::unsetenv("PELMORA_RECORD_FILE"); }
    ~NoRecordFileNamed() { ::setenv("PELMORA_RECORD_FILE", "", 1); }
    NoRecordFileNamed(const NoRecordFileNamed &) = delete;
    NoRecordFileNamed &operator=(const NoRecordFileNamed &) = delete;
};

TEST(WineDialogRecord, TheWindowRecordsTheResetAsTheCommandLineDoes) {
    for (const char *program :
         {PELMORA_WINDOWS_GUI_PATH, PELMORA_WINDOWS_CLI_PATH, PELMORA_DIALOG_DRIVER_PATH}) {
        ASSERT_TRUE(fs::exists(program)) << program << " is not built (scripts/build-windows)";
    }
    for (const fs::path &stale : DefaultRecordFilesOfThePrefix()) {
        fs::remove(stale);
    }
    // Slow answers, so that the driver sees the window answer while the reset runs.
    test::SimProcess sim({"--reply-delay", "100"}, 7);
    const std::string windowFile = sim.DeviceDir() + "/window.jsonl";
    const std::string com5 = "5=" + sim.SlavePath();
    std::vector<std::string> historyShown;
    std::string driverOut;
    {
        const test::ScopedEnv record("PELMORA_RECORD_FILE", test::OnDriveZ(windowFile));
        const test::ProgramResult driver =
            test::RunProgram(PELMORA_WINE_DESKTOP, {PELMORA_WINE_PREFIX, "--port", com5, "--",
                                                    "wine", PELMORA_DIALOG_DRIVER_PATH, "--reset",
                                                    PELMORA_WINDOWS_GUI_PATH, "5"});
        ASSERT_EQ(driver.exitStatus, 0) << driver.out << driver.err;
        historyShown = LinesAfter("history: ", driver.out);
        driverOut = driver.out;
    }
    {
        const test::ScopedEnv record("PELMORA_RECORD_FILE", windowFile);
        const test::ProgramResult history = test::RunCli({"history"});
        ASSERT_EQ(history.exitStatus, 0) << history.err;
        EXPECT_EQ(historyShown, LinesAfter("", history.out)) << driverOut;
        EXPECT_EQ(historyShown.size(), 2u); // the heading and the one reset
    }
    // Yes to erasing the saved settings, No to the calibration, as the driver answered.
    const Args reset = {"reset", "COM5", "--erase-saved=yes", "--reset-calibration=no"};
    {
        const NoRecordFileNamed unset;
        Args cli = {PELMORA_WINE_PREFIX, "--port", com5, "--", "wine", PELMORA_WINDOWS_CLI_PATH};
        cli.insert(cli.end(), reset.begin(), reset.end());
        const test::ProgramResult run = test::RunProgram(PELMORA_WINE_DESKTOP, cli);
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    }
    const std::string linuxFile = sim.DeviceDir() + "/linux.jsonl";
    {
        const test::ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
        const test::ScopedEnv record("PELMORA_RECORD_FILE", linuxFile);
        Args onLinux = reset;
        onLinux[1] = "COM7";
        ASSERT_EQ(test::RunCli(onLinux).exitStatus, 0);
    }

    const RecordsRead window = ReadRecords(windowFile);
    const std::vector<fs::path> defaults = DefaultRecordFilesOfThePrefix();
    ASSERT_EQ(defaults.size(), 1u) << "pelmora-cli.exe kept no record in %LOCALAPPDATA%";
    const RecordsRead cli = ReadRecords(defaults[0]);
    const RecordsRead onLinux = ReadRecords(linuxFile);
    ASSERT_EQ(window.records.size(), 1u);
    ASSERT_EQ(cli.records.size(), 1u);
    ASSERT_EQ(onLinux.records.size(), 1u);
    EXPECT_TRUE(window.damagedLines.empty() && cli.damagedLines.empty());

    RecordJson fromWindow = window.records[0];
    RecordJson fromCli = cli.records[0];
    EXPECT_EQ(fromWindow["program"], "window");
    EXPECT_EQ(fromCli["program"], "cli");
    EXPECT_EQ(fromWindow["port"], "COM5");
    EXPECT_EQ(fromWindow["outcome"], "reset");
    for (RecordJson *one : {&fromWindow, &fromCli}) {
        one->erase("time");
        one->erase("program");
    }
    EXPECT_EQ(fromWindow.dump(), fromCli.dump());
    for (const char *member :
         {"version", "rate", "identity", "maker", "model", "serial", "firmware", "erase_saved",
          "reset_calibration", "lines_sent", "outcome"}) {
        EXPECT_EQ(fromWindow[member], onLinux.records[0][member]) << member;
    }
}

} // namespace
} // namespace pelmora
