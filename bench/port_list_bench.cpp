// Times the port list: one rebuild with its 255 presence tests, and the delay from the last
// device-change notice to the rebuild, both from a direct notice and from a device link
// appearing in the watched directory (inotify). Prints the figures and whether each target is
// met.
#include "app/PelmoraApp.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "framework/qt/QtHandles.h"
#include "serial/ports/PortNames.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimProcess.h"
#include "ui/PelmoraDlg.h"
#include "ui/PortList.h"
#include "ui/PortSource.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::bench {

namespace {

constexpr double kRebuildTargetMs = 2;
constexpr double kDelayToleranceMs = 20;

void Expect(bool condition, const char *what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

int PresentCount(const PortSource &source) {
    int count = 0;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        count += source.isPresent(n) ? 1 : 0;
    }
    return count;
}

// Rebuilds of a list that already holds the ports, as every rebuild after the first.
Summary TimeRebuilds(const PortSource &source, int runs, Summary &presenceOnly) {
    QComboBox widget;
    CComboBox combo;
    combo.Attach(ToHwnd(&widget));
    FillPortList(combo, 0, true, source);
    std::vector<double> rebuild;
    std::vector<double> presence;
    for (int i = 0; i < runs; ++i) {
        const Stopwatch whole;
        FillPortList(combo, 0, true, source);
        rebuild.push_back(whole.Elapsed().wallMs);
        const Stopwatch tests;
        PresentCount(source);
        presence.push_back(tests.Elapsed().wallMs);
    }
    presenceOnly = Summarize(presence);
    return Summarize(rebuild);
}

// A dialog whose rebuilds are timed: the first presence test of a rebuild marks it.
struct TimedDialog {
    explicit TimedDialog(PortSource source) : dialog(Wrap(std::move(source))) {
        Expect(dialog.Create(), "the dialog was not created");
    }

    PortSource Wrap(PortSource source) {
        auto isPresent = source.isPresent;
        source.isPresent = [this, isPresent](int n) {
            if (n == kFirstPortNumber) {
                rebuiltAtMs = clock.nsecsElapsed() / 1e6;
            }
            return isPresent(n);
        };
        return source;
    }

    // Waits (handling events) for the next rebuild; its time since the clock started.
    double WaitForRebuild() {
        rebuiltAtMs = -1;
        QElapsedTimer limit;
        limit.start();
        while (rebuiltAtMs < 0) {
            Expect(limit.elapsed() < 3000, "no rebuild within 3 s");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return rebuiltAtMs;
    }

    QElapsedTimer clock;
    double rebuiltAtMs = -1;
    CPelmoraDlg dialog;
};

// Bursts of five notices 50 ms apart; the delay from the last one to the rebuild.
Summary TimeNoticeDelay(int runs) {
    TimedDialog timed({[](int n) { return n == 3; }, {}, {}});
    timed.clock.start();
    std::vector<double> delays;
    for (int i = 0; i < runs; ++i) {
        double lastNoticeMs = 0;
        for (int k = 0; k < 5; ++k) {
            lastNoticeMs = timed.clock.nsecsElapsed() / 1e6;
            timed.dialog.OnDeviceChange(0, 0);
            QElapsedTimer gap;
            gap.start();
            while (k < 4 && gap.elapsed() < 50) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
        }
        delays.push_back(timed.WaitForRebuild() - lastNoticeMs);
    }
    return Summarize(delays);
}

// A simulated instrument's link created in (and removed from) the watched directory: the
// delay from the file-system change to the rebuild, through inotify.
Summary TimeLinkDelay(int runs) {
    QTemporaryDir dir;
    Expect(dir.isValid(), "no temporary directory");
    const test::ScopedEnv env("PELMORA_DEVICE_DIR", dir.path().toStdString());
    test::SimProcess sim;
    TimedDialog timed(MachinePortSource());
    timed.clock.start();
    const std::filesystem::path link = dir.filePath("COM5").toStdString();
    std::vector<double> delays;
    for (int i = 0; i < runs; ++i) {
        const double changedMs = timed.clock.nsecsElapsed() / 1e6;
        if (i % 2 == 0) {
            std::filesystem::create_symlink(sim.LinkPath(), link);
        } else {
            std::filesystem::remove(link);
        }
        delays.push_back(timed.WaitForRebuild() - changedMs);
        Expect(timed.dialog.m_portCombo.GetCount() == (i % 2 == 0 ? 2 : 1),
               "the list did not follow the link");
    }
    return Summarize(delays);
}

const char *Verdict(bool met) {
    return met ? "met" : "NOT MET";
}

int Main(int argc, char **argv) {
    int rebuildRuns = 1000;
    int delayRuns = 20;
    if (argc == 3 && std::string_view(argv[1]) == "--runs") {
        delayRuns = std::atoi(argv[2]);
        rebuildRuns = delayRuns * 50;
    }
    if (argc != 1 && (argc != 3 || delayRuns <= 0)) {
        std::fprintf(stderr, "usage: pelmora-port-list-bench [--runs N]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    CPelmoraApp app;
    AfxWinInit(app);

    std::printf("port list benchmark: %d rebuilds, %d delays per row\n", rebuildRuns, delayRuns);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());

    std::printf("one rebuild, ms: median [min .. max]\n");
    double worstRebuildMs = 0;
    // Times rebuilds with the ports that PELMORA_DEVICE_DIR or /dev offer now, and prints a row.
    const auto timeRebuildsOfThisMachine = [&](const char *label) {
        const PortSource source = MachinePortSource();
        Summary presence;
        const Summary rebuild = TimeRebuilds(source, rebuildRuns, presence);
        std::printf("  %s ports present: %d:    %s (presence tests alone %s)\n", label,
                    PresentCount(source), FormatSummary(rebuild).c_str(),
                    FormatSummary(presence).c_str());
        worstRebuildMs = std::max(worstRebuildMs, rebuild.median);
    };
    {
        const test::ScopedEnv env("PELMORA_DEVICE_DIR", "");
        timeRebuildsOfThisMachine("/dev of this machine,");
    }
    {
        QTemporaryDir dir;
        Expect(dir.isValid(), "no temporary directory");
        // Only terminals count as ports: every link leads to one pseudo-terminal.
        const test::PseudoTerminal terminal;
        for (int n : {1, 3, 7, 33, 34, 97, 128, 255}) {
            std::filesystem::create_symlink(
                terminal.SlavePath(), dir.filePath(QStringLiteral("COM%1").arg(n)).toStdString());
        }
        const test::ScopedEnv env("PELMORA_DEVICE_DIR", dir.path().toStdString());
        timeRebuildsOfThisMachine("device directory,    ");
    }

    std::printf("delay from the last notice to the rebuild, ms: median [min .. max]\n");
    const Summary notice = TimeNoticeDelay(delayRuns);
    std::printf("  burst of 5 notices 50 ms apart:       %s\n", FormatSummary(notice).c_str());
    const Summary link = TimeLinkDelay(delayRuns);
    std::printf("  link created or removed (inotify):    %s\n", FormatSummary(link).c_str());

    const auto within = [](const Summary &s) {
        return std::abs(s.min - 500) <= kDelayToleranceMs &&
               std::abs(s.max - 500) <= kDelayToleranceMs;
    };
    std::printf("targets:\n  rebuild under %.0f ms (median): %s\n", kRebuildTargetMs,
                Verdict(worstRebuildMs < kRebuildTargetMs));
    std::printf("  delay 500 ms within %.0f ms (every run): notice %s, link %s\n",
                kDelayToleranceMs, Verdict(within(notice)), Verdict(within(link)));
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-port-list-bench", pelmora::bench::Main, argc,
                                        argv);
}
