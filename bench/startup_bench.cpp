// Times the GUI's start: from spawning pelmora to its main dialog being mapped on the X server,
// and its peak memory (VmHWM) once the dialog is up. Needs an X display (bench/run-startup-bench
// starts Xvfb); the simulated instrument is COM1, as in the demo. Prints the figures and
// whether each target is met.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Summary.h"
#include "tests/support/SimProcess.h"

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Declared here because posix_spawn needs the environment explicitly; passing it lets the GUI
// inherit PELMORA_DEVICE_DIR and PELMORA_RECORD_FILE set in this process.
extern char **environ;

namespace pelmora::bench {

namespace {

constexpr double kStartTargetMs = 100;
// Compared against the largest VmHWM over all timed runs, not the median.
constexpr double kMemoryTargetMb = 40;
// Matched exactly against the WM_NAME of each newly mapped top-level window.
constexpr std::string_view kCaption = "Instrument Reset";
// Also stated as "10 s" in the message thrown by StartOnce, so the two must change together.
constexpr int kMapTimeoutMs = 10000;
// Time for the first paint and whatever the program does right after showing the window.
constexpr auto kSettle = std::chrono::milliseconds(500);

using Clock = std::chrono::steady_clock;

// The runtime_error reaches RunBenchmark, which prints it and exits with status 1.
void Expect(bool condition, const std::string &what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// The X server, watching the top-level windows being mapped.
class XWatch {
public:
    XWatch() : m_connection(xcb_connect(nullptr, nullptr)) {
        Expect(xcb_connection_has_error(m_connection) == 0, "cannot connect to the X display");
        // Uses the first screen's root; only children of the root, that is top-level windows,
        // report MapNotify under the mask set below.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // The flush in the constructor sends this to the server before any GUI is spawned, so no
        // map of the dialog can be missed.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~XWatch() { xcb_disconnect(m_connection); }
    XWatch(const XWatch &) = delete;
    XWatch &operator=(const XWatch &) = delete;

    // Waits for a window with the caption to be mapped; false when none came in time.
    bool WaitForMap(std::string_view caption) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kMapTimeoutMs);
        while (Clock::now() < deadline) {
            // xcb hands out events allocated with malloc, so each one is released with free at the
            // end of its iteration.
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(m_connection), &std::free);
            if (!event) {
                Expect(xcb_connection_has_error(m_connection) == 0, "the X connection broke");
                pollfd pfd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                // Sleeps at most 10 ms but wakes as soon as data arrives, so the deadline is
                // checked often without delaying the detection of the map.
                poll(&pfd, 1, 10);
                continue;
            }
            // Masking off the top bit makes events sent through SendEvent match as well.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                // Costs one round trip per mapped window; windows with another caption are skipped
                // and the wait goes on.
                if (Name(map->window) == caption) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    std::string Name(xcb_window_t window) {
        // The length is counted in 32-bit units, so up to 1024 bytes of the name are read; the 0
        // keeps the property on the window.
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        // With a null error pointer a failed request, for instance on a window already destroyed,
        // yields no reply here and its error arrives in the event queue, where WaitForMap ignores
        // it.
        if (!reply) {
            return {};
        }
        return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};

pid_t Spawn(const char *path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the GUI's output out of the printed figures; standard input is inherited.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(path), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno.
    Expect(error == 0, std::string("cannot start pelmora: ") + std::strerror(error));
    return pid;
}

// A line "Name:   value kB" of /proc/<pid>/status, in MB.
double StatusMb(pid_t pid, std::string_view name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Requiring the colon right after the name stops it matching a longer field that merely
        // starts with it.
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            // strtod skips the padding and stops at " kB"; "VmHWM:   40960 kB" gives 40960 / 1024
            // = 40.0 MB.
            return std::strtod(line.c_str() + name.size() + 1, nullptr) / 1024.0;
        }
    }
    // Also reached when the file cannot be opened, because then getline fails at once.
    throw std::runtime_error("no " + std::string(name) + " in /proc/<pid>/status");
}

struct StartRun {
    double shownMs;
    double peakMb; // VmHWM
    double rssMb;  // VmRSS
};

StartRun StartOnce(XWatch &x) {
    const auto started = Clock::now();
    const pid_t pid = Spawn(PELMORA_GUI_PATH);
    const bool shown = x.WaitForMap(kCaption);
    // Taken before the settle sleep, so the timing ends at detection, including the round trip
    // that read the caption.
    const auto shownAt = Clock::now();
    StartRun run{};
    if (shown) {
        // The peak is read only after the first paint and the work that follows it have had time
        // to raise VmHWM.
        std::this_thread::sleep_for(kSettle);
        // Read while the child is still alive, since /proc/<pid> disappears once it is reaped.
        run = {std::chrono::duration<double, std::milli>(shownAt - started).count(),
               StatusMb(pid, "VmHWM"), StatusMb(pid, "VmRSS")};
    }
    // The child is stopped and reaped before the check below, so a failed run leaves no GUI
    // behind.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    Expect(shown, "pelmora's dialog was not mapped within 10 s");
    return run;
}

const char *Verdict(bool met) {
    return met ? "met" : "NOT MET";
}

int Main(int argc, char **argv) {
    int runs = 20;
    if (argc == 3 && std::string_view(argv[1]) == "--runs") {
        runs = std::atoi(argv[2]);
    }
    // A non-numeric N gives 0 from atoi and is refused along with negative counts.
    if (argc != 1 && (argc != 3 || runs <= 0)) {
        std::fprintf(stderr, "usage: pelmora-startup-bench [--runs N]\n");
        return 2;
    }
    std::printf("start-up benchmark: %d timed runs after one untimed run, display %s\n", runs,
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());

    test::SimProcess sim({}, 1);
    // Must be set before the first spawn, because each GUI takes its device directory from the
    // inherited environment.
    const test::ScopedEnv deviceDir("PELMORA_DEVICE_DIR", sim.DeviceDir());
    XWatch x;
    // Its figures are discarded, but it still throws if the dialog never appears.
    StartOnce(x); // fills the caches of the disk and of fontconfig
    std::vector<double> shown, peak, rss;
    for (int i = 0; i < runs; ++i) {
        const StartRun run = StartOnce(x);
        shown.push_back(run.shownMs);
        peak.push_back(run.peakMb);
        rss.push_back(run.rssMb);
    }
    // runs is at least 1, so Summarize never receives an empty vector.
    const Summary shownSummary = Summarize(shown);
    const Summary peakSummary = Summarize(peak);
    std::printf("  spawn to dialog mapped, ms:     %s\n", FormatSummary(shownSummary).c_str());
    std::printf("  peak resident memory (VmHWM), MB: %s\n", FormatSummary(peakSummary).c_str());
    std::printf("  resident memory (VmRSS) %.1f s after, MB: %s\n",
                std::chrono::duration<double>(kSettle).count(),
                FormatSummary(Summarize(rss)).c_str());
    std::printf("targets:\n  start under %.0f ms (median): %s\n", kStartTargetMs,
                Verdict(shownSummary.median < kStartTargetMs));
    std::printf("  peak memory under %.0f MB (every run): %s\n", kMemoryTargetMb,
                Verdict(peakSummary.max < kMemoryTargetMb));
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-startup-bench", pelmora::bench::Main, argc, argv);
}
