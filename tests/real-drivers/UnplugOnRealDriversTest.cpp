// USB adapters that go away and come back while Pelmora runs: the kernel hangs the port up
// (reads give end of file, writes EIO, the node goes), and a replugged adapter gets a new node
// while an old handle is still open.
#include "tests/real-drivers/HostLink.h"
#include "tests/real-drivers/PluggedAdapter.h"
#include "tests/support/RunProgram.h"
#include "tests/support/UserTexts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace pelmora {
namespace {

using json = nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::PluggedAdapter;
using test::RunCli;
using test::SimRecord;
using test::WaitUntil;
using Args = std::vector<std::string>;

json ListedPorts() {
    const auto result = RunCli({"list", "--json"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return json::parse(result.out)["ports"];
}

bool Listed(const std::string &com) {
    for (const json &port : ListedPorts()) {
        if (port["port"] == com) {
            return true;
        }
    }
    return false;
}

TEST(RealDriversUnplug, AnIdleAdapterLeavesTheList) {
    PluggedAdapter adapter("idle", "PELMORA-I");
    EXPECT_TRUE(Listed(adapter.Com()));
    ASSERT_TRUE(adapter.Unplug());
    EXPECT_TRUE(WaitUntil([&] { return !Listed(adapter.Com()); }, std::chrono::seconds(5)));
}

// The unplug comes once the simulator has written the record of `trigger`; each reply waits
// 300 ms (within the 500 ms a query waits), so the command is in the middle of its exchanges.
struct MidwayCase {
    const char *name;
    Args args; // after the port
    const char *trigger;
    const char *message;
    // All of standard output: a reset names the instrument it found before it resets it, and
    // no success text or dump of a part read may follow.
    const char *out;
    // How long the command may take to end from the unplug's request to the host. The kernel's
    // hang-up reaches the waiting read at once, and the read that sees it ends there rather
    // than running out its reply limit (a query's 500 ms, a block chunk's 3 s); this is the
    // host's unplug and margin for the guest's clock.
    milliseconds endsWithin;
};

TEST(RealDriversUnplug, MidwayTheCommandSaysTheLinkIsLostAndEnds) {
    const MidwayCase cases[] = {
        {"reset",
         {"reset", "--erase-saved=yes", "--reset-calibration=yes"},
         "\tERR?",
         test::user_texts::kConnectionLost,
         "Found the instrument at 38400 baud: Tamrik Instruments,TLD-4020,SIM0001,1.1.0\n",
         milliseconds(1000)},
        {"block read",
         {"mem", "read", "0", "--block=4096"},
         "!!READ 128,",
         "pelmora-cli: the connection to the instrument was lost during the read\n",
         "",
         milliseconds(1000)},
    };
    for (const MidwayCase &c : cases) {
        SCOPED_TRACE(c.name);
        PluggedAdapter adapter("mid", "PELMORA-M", {"--reply-delay", "300"});
        const SimRecord record(adapter.Name());
        Args args = {c.args[0]};
        if (c.args[0] == "mem") {
            args.push_back(c.args[1]);
        }
        args.push_back(adapter.Com());
        args.insert(args.end(), c.args.begin() + static_cast<long>(args.size()) - 1, c.args.end());
        steady_clock::time_point ended;
        auto running = std::async(std::launch::async, [&] {
            auto result = RunCli(args);
            ended = steady_clock::now();
            return result;
        });
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string &line : record.SoFar()) {
                    if (line.find(c.trigger) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(60)));
        const auto unplugged = steady_clock::now();
        ASSERT_TRUE(adapter.Unplug());
        const auto result = running.get();
        const auto took = std::chrono::duration_cast<milliseconds>(ended - unplugged);
        RecordProperty(std::string(c.name) + "_ms_after_unplug", static_cast<int>(took.count()));
        std::cerr << c.name << ": ended " << took.count() << " ms after the unplug\n";
        EXPECT_LT(took, c.endsWithin);
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(RealDriversUnplug, AnAdapterPluggedInWhileAnOldHandleIsOpenIsANewPort) {
    PluggedAdapter first("old", "PELMORA-O");
    const std::string oldTty = first.Tty();
    const int held = ::open(("/dev/" + oldTty).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(first.Unplug());
    PluggedAdapter second("new", "PELMORA-N");
    EXPECT_NE(second.Tty(), oldTty);

    const json ports = ListedPorts();
    bool newListed = false;
    for (const json &port : ports) {
        EXPECT_NE(port["port"], first.Com()) << ports.dump();
        if (port["port"] == second.Com()) {
            newListed = true;
            EXPECT_EQ(port["description"],
                      "QEMU QEMU USB SERIAL, serial PELMORA-N, "
                      "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_PELMORA-N-if00-port0");
        }
    }
    EXPECT_TRUE(newListed) << ports.dump();
    const auto identified = RunCli({"identify", second.Com()});
    EXPECT_EQ(identified.exitStatus, 0) << identified.err;
    // The old adapter's node is gone, though its number is still held.
    const auto old = RunCli({"identify", first.Com()});
    EXPECT_EQ(old.exitStatus, 1);
    EXPECT_EQ(old.err, "/dev/" + oldTty +
                           " does not exist. Check that the instrument is "
                           "connected.\n");
    ::close(held);
}

} // namespace
} // namespace pelmora
