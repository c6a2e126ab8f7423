// Starting the window program where it cannot open a window: one line that says why and what
// to use instead, and exit status 1, in place of the toolkit's abort; and --version.
#include "tests/support/RunProgram.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelmora {
namespace {

using test::ScopedEnv;

struct NoDisplayCase {
    const char *name;
    const char *display;
};

class PelmoraWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(PelmoraWithoutDisplay, SaysSoInOneLineAndExitsWith1) {
    // Both variables are emptied so that DISPLAY, the only value the cases vary, decides whether a
    // window can open.
    const ScopedEnv platform("QT_QPA_PLATFORM", "");
    const ScopedEnv wayland("WAYLAND_DISPLAY", "");
    // Each case puts its own DISPLAY value in place: empty, a display number that nothing serves,
    // or one that also carries an escape sequence and a newline.
    const ScopedEnv display("DISPLAY", GetParam().display);
    const test::ProgramResult result = test::RunProgram(PELMORA_GUI_PATH, {});
    EXPECT_EQ(result.exitStatus, 1);
    // Exactly one newline on standard error; in the Odd case a raw newline from DISPLAY would make
    // this count 2.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("DISPLAY"), std::string::npos) << result.err;
    // The escape byte from the Odd case must not reach the terminal as it is.
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "DISPLAY is shown escaped";
    EXPECT_NE(result.err.find("pelmora-cli"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// The lambda makes each case's name the test's suffix, for example
// Displays/PelmoraWithoutDisplay.SaysSoInOneLineAndExitsWith1/Odd.
INSTANTIATE_TEST_SUITE_P(Displays, PelmoraWithoutDisplay,
                         testing::Values(NoDisplayCase{"Unset", ""},
                                         NoDisplayCase{"Unreachable", ":9999"},
                                         NoDisplayCase{"Odd", ":9999\x1b[2J\nx"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PelmoraVersion, PrintsTheProgramAndItsVersion) {
    const test::ProgramResult result = test::RunProgram(PELMORA_GUI_PATH, {"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "pelmora 1.1.0.1\n");
    EXPECT_EQ(result.err, "");
}

TEST(PelmoraHelp, PrintsAShortUsageWithoutADisplay) {
    // Help must work without a display, so DISPLAY is emptied for this run.
    const ScopedEnv display("DISPLAY", "");
    const test::ProgramResult result = test::RunProgram(PELMORA_GUI_PATH, {"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.starts_with("Usage: pelmora [--version | --help]\n")) << result.out;
    EXPECT_NE(result.out.find("pelmora-cli"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace pelmora
