// How long the window's event loop goes unanswered while a reset runs: a 1 ms timer ticks
// through the whole reset of a simulated instrument with slow replies, and the largest gap
// between two ticks is what a desktop sees as the window not answering. The message boxes are
// answered by a script (No, No, OK). Each reply delay is measured twice: through the Reset
// button (the procedure off the window's thread), and with the procedure called on the
// window's thread itself, as the button did before, for comparison.
#include "app/PelmoraApp.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Summary.h"
#include "framework/qt/QtHandles.h"
#include "instrument/ResetMessages.h"
#include "instrument/ResetProcedure.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/SimProcess.h"
#include "ui/PelmoraDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora::bench {

namespace {

void Expect(bool condition, const char *what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// The user of the procedure as the Reset button had it when the procedure ran on the
// window's thread.
class SameThreadUser final : public ResetUser {
public:
    void ShowMessage(const std::string &text) override { AfxMessageBox(text, MB_OK); }
    bool AskYesNo(const std::string &question) override {
        return AfxMessageBox(question, MB_YESNO) == IDYES;
    }
    void BeginBusy() override { AfxGetApp()->DoWaitCursor(1); }
    void EndBusy() override { AfxGetApp()->DoWaitCursor(-1); }
};

struct GapRun {
    double largestGapMs = 0;
    double resetMs = 0;
};

// One reset through the dialog against an instrument that waits replyDelayMs before each reply.
GapRun MeasureOneReset(int replyDelayMs, bool onWindowThread) {
    test::SimProcess sim({"--reply-delay", std::to_string(replyDelayMs)}, 3);
    const test::ScopedEnv env("PELMORA_DEVICE_DIR", sim.DeviceDir());
    CPelmoraDlg dialog;
    AfxGetApp()->m_pMainWnd = &dialog;
    Expect(dialog.Create(), "the dialog was not created");
    auto *list = qobject_cast<QComboBox *>(ToWidget(dialog.m_portCombo.GetSafeHwnd()));
    list->setCurrentIndex(list->findText(QStringLiteral("COM3")));
    using Button = QMessageBox::StandardButton;
    test::MessageBoxScript boxes({{Button::No}, {Button::No}, {Button::Ok}});

    QElapsedTimer clock;
    clock.start();
    qint64 lastTickNs = 0;
    qint64 largestGapNs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largestGapNs = std::max(largestGapNs, now - lastTickNs);
        lastTickNs = now;
    });
    ticks.start(1);
    if (onWindowThread) {
        SameThreadUser user;
        RunResetProcedure(dialog.m_comPort, 3, user);
    } else {
        dialog.OnCommand(IDC_RESET, BN_CLICKED);
    }
    const qint64 endNs = clock.nsecsElapsed();
    largestGapNs = std::max(largestGapNs, endNs - lastTickNs);
    ticks.stop();
    AfxGetApp()->m_pMainWnd = nullptr;

    Expect(!boxes.shown.empty() && boxes.Texts().back() == reset_messages::kSuccess,
           "the reset did not succeed");
    return {static_cast<double>(largestGapNs) / 1e6, static_cast<double>(endNs) / 1e6};
}

int Main(int argc, char **argv) {
    const int runs = argc >= 2 ? std::atoi(argv[1]) : 5;
    if (argc > 2 || runs <= 0) {
        std::fprintf(stderr, "usage: pelmora-window-gap-bench [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    CPelmoraApp app;
    AfxWinInit(app);

    std::printf("window gap benchmark: %d resets per row\n", runs);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());
    std::printf("| Reply delay | Procedure | Largest gap in the event loop, ms | Whole reset, ms "
                "|\n");
    std::printf("|---|---|---|---|\n");
    for (const int delay : {0, 100, 300}) {
        for (const bool onWindowThread : {true, false}) {
            std::vector<double> gaps;
            std::vector<double> resets;
            for (int i = 0; i < runs; ++i) {
                const GapRun run = MeasureOneReset(delay, onWindowThread);
                gaps.push_back(run.largestGapMs);
                resets.push_back(run.resetMs);
            }
            std::printf("| %d ms | %s | %s | %s |\n", delay,
                        onWindowThread ? "on the window's thread (before)"
                                       : "off the window's thread (Reset button)",
                        FormatSummary(Summarize(gaps)).c_str(),
                        FormatSummary(Summarize(resets)).c_str());
        }
    }
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-window-gap-bench", pelmora::bench::Main, argc,
                                        argv);
}
