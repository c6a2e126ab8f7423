// Runs inside the real-driver guest (scripts/real-drivers --bench): a whole reset through the
// kernel's FTDI (ftdi_sio) and 16550 (8250) drivers beside the same reset on a pseudo-terminal
// in the same guest, as ratios; and the time from an adapter plugged in (QEMU's device_add) to
// the port list showing it.
#include "bench/support/BenchMain.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Machine.h"
#include "bench/support/Summary.h"
#include "serial/ports/PortNames.h"
#include "tests/real-drivers/HostLink.h"
#include "tests/support/SimProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelmora::bench {

namespace {

using Clock = std::chrono::steady_clock;

// One way to the instrument: a real port, or a simulator on a pseudo-terminal of the guest.
struct Route {
    const char *name;
    std::string port;
    std::string deviceDir; // empty: the guest's own devices
    std::vector<double> wallMs;
};

double ResetMs(Route &route) {
    if (route.deviceDir.empty()) {
        ::unsetenv("PELMORA_DEVICE_DIR");
    } else {
        ::setenv("PELMORA_DEVICE_DIR", route.deviceDir.c_str(), 1);
    }
    const ChildRun run = RunChild(
        PELMORA_CLI_PATH, {"reset", route.port, "--erase-saved=no", "--reset-calibration=no"});
    ::unsetenv("PELMORA_DEVICE_DIR");
    if (run.exitStatus != 0) {
        throw std::runtime_error(std::string("the reset through ") + route.name + " failed");
    }
    return run.cost.wallMs;
}

// From the plug request to PortNames seeing the new port, and the part of it until the host
// had done its device_add.
void MeasurePlugToList(int runs) {
    std::vector<double> toAdded;
    std::vector<double> toListed;
    const PortNames names = PortNames::FromEnvironment();
    for (int i = 0; i < runs; ++i) {
        const std::string serial = "PELMORA-B" + std::to_string(i);
        const auto start = Clock::now();
        if (!test::AskHost("plug bench " + serial)) {
            throw std::runtime_error("the host did not plug the adapter");
        }
        const auto added = Clock::now();
        std::optional<std::string> tty;
        if (!test::WaitUntil(
                [&] {
                    tty = test::UsbTtyWithSerial(serial);
                    return tty && names.IsPresent(33 + std::stoi(tty->substr(6)));
                },
                std::chrono::seconds(30))) {
            throw std::runtime_error("the plugged adapter did not show");
        }
        const auto listed = Clock::now();
        test::AskHost("unplug bench");
        toAdded.push_back(std::chrono::duration<double, std::milli>(added - start).count());
        toListed.push_back(std::chrono::duration<double, std::milli>(listed - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::printf("\nPlug to list, %d runs (ms): request to device_add done %s; request to the "
                "port present %s\n",
                runs, FormatSummary(Summarize(toAdded)).c_str(),
                FormatSummary(Summarize(toListed)).c_str());
}

int Main(int argc, char **argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (test::ResultsDir().empty() || runs < 1) {
        std::fprintf(stderr, "usage: inside the real-driver guest (scripts/real-drivers "
                             "--bench), pelmora-real-drivers-bench [RUNS]\n");
        return 2;
    }
    std::printf("%s\nload at start: %s\n", DescribeMachine().c_str(), LoadAverage().c_str());
    const test::SimProcess fast({}, 7);
    const test::SimProcess slow({"--baud", "9600"}, 8);
    // Taken in turns, run by run, so that a busy spell of the host hits every route alike.
    Route routes[] = {
        {"ftdi_sio (COM33, 38400)", "COM33", "", {}},
        {"pseudo-terminal, 38400", "COM7", fast.DeviceDir(), {}},
        {"8250 (COM2, 9600)", "COM2", "", {}},
        {"pseudo-terminal, 9600", "COM8", slow.DeviceDir(), {}},
    };
    for (int i = 0; i < runs; ++i) {
        for (Route &route : routes) {
            route.wallMs.push_back(ResetMs(route));
        }
    }
    std::printf("\nA whole reset (pelmora-cli, No to both questions), %d runs, wall ms:\n", runs);
    for (Route &route : routes) {
        std::printf("  %-26s %s\n", route.name, FormatSummary(Summarize(route.wallMs)).c_str());
    }
    const auto median = [](const Route &route) { return Summarize(route.wallMs).median; };
    std::printf("Ratio to the pseudo-terminal: ftdi_sio %.2f, 8250 %.2f\n",
                median(routes[0]) / median(routes[1]), median(routes[2]) / median(routes[3]));
    MeasurePlugToList(5);
    std::printf("\nload at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-real-drivers-bench", pelmora::bench::Main, argc,
                                        argv);
}
