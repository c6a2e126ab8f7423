// The simulator's link DIR/COM<n>: what it may replace when it starts, on real terminals.
#include "tests/support/PseudoTerminal.h"
#include "tools/sim/DeviceLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// A link left behind by a killed simulator is replaced, also when it points to the terminal
// the new simulator got (the same number again); a link to another terminal in use and a file
// that is no link are not touched.
TEST(SimDeviceLink, ReplacesOnlyALinkThatNoOtherTerminalUses) {
    std::string pattern = (fs::temp_directory_path() / "pelmora-link-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const test::PseudoTerminal own;
    const test::PseudoTerminal other;
    const std::string path = (dir / "COM7").string();
    const struct {
        const char *what;
        std::string linkTo; // empty: a file that is no link
        bool replaced;
    } cases[] = {
        {"to its own terminal", own.SlavePath(), true},
        {"dangling", "/dev/pts/no-such-terminal", true},
        {"to another terminal", other.SlavePath(), false},
        {"a file", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        if (c.linkTo.empty()) {
            std::ofstream(path) << "kept\n";
        } else {
            fs::create_symlink(c.linkTo, path);
        }
        std::string error;
        {
            sim::DeviceLink link;
            EXPECT_EQ(link.Create(path, own.SlavePath(), error), c.replaced) << error;
            if (c.replaced) {
                EXPECT_EQ(fs::read_symlink(path), own.SlavePath());
            } else if (c.linkTo.empty()) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            } else {
                EXPECT_EQ(fs::read_symlink(path), c.linkTo);
            }
        }
        // The link goes with the simulator that made it, and only that one.
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.replaced);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace pelmora
