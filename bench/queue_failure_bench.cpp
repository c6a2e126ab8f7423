// The CPU that a reply line costs on a port whose input-queue queries fail: a driver that
// fails every query (read blind, through reads that sleep in the driver until a byte comes)
// and one whose queries worked and then fail for good (asked again after a pause). Both wait
// out a silent instrument's 500 ms limit through CComPort::ReadLine, with real sleeps; the
// device is a stand-in with the system's waits, the rules are the program's own. For
// comparison, the earlier rule: a wait that ended at once whenever a query failed.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "serial/ComPort.h"
#include "serial/local/QueuedInput.h"

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace pelmora::bench {

namespace {

constexpr unsigned long kBadParameter = 87;
constexpr int kLimitMs = 500;
constexpr int kRuns = 5;

// A silent device whose queue queries fail with error 87, after `workingQueries` that work.
class FailingQueueDevice final : public SerialDevice, private QueuedInputCalls {
public:
    FailingQueueDevice(int workingQueries, bool earlierRule)
        : m_workingQueries(workingQueries), m_earlierRule(earlierRule) {}

    void Purge() override {}
    IoStatus WriteByte(unsigned char) override { return IoStatus::Done; }
    ReadResult BytesWaiting() override { return m_input.BytesWaiting(); }
    ReadResult Read(char *buffer, int maxCount, int waitMs) override {
        return m_input.Read(buffer, maxCount, waitMs);
    }
    void WaitForInput(std::chrono::steady_clock::time_point deadline) override {
        if (!m_earlierRule) {
            m_input.WaitForInput(deadline);
            return;
        }
        while (std::chrono::steady_clock::now() < deadline) {
            if (!QueryQueue().ok) {
                return;
            }
            Pause(1);
        }
    }

private:
    QueueAnswer QueryQueue() override {
        if (m_workingQueries > 0) {
            --m_workingQueries;
            return {true, 0, 0};
        }
        return {false, 0, kBadParameter};
    }
    bool MeansGone(unsigned long) const override { return false; }
    ReadResult ReadQueued(char *, int, int) override { return {}; }
    // Nothing arrives: the read sleeps in the driver for its whole time-out.
    ReadResult ReadArriving(char *, int, int waitMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return {};
    }
    void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::now();
    }

    int m_workingQueries;
    bool m_earlierRule;
    QueuedInput m_input{*this};
};

class FailingQueueBackend final : public SerialBackend {
public:
    FailingQueueBackend(int workingQueries, bool earlierRule)
        : m_workingQueries(workingQueries), m_earlierRule(earlierRule) {}
    std::unique_ptr<SerialDevice> Open(const std::string &, int, OpenError &) override {
        return std::make_unique<FailingQueueDevice>(m_workingQueries, m_earlierRule);
    }

private:
    int m_workingQueries;
    bool m_earlierRule;
};

void Measure(const char *what, int workingQueries, bool earlierRule = false) {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> share;
    for (int run = 0; run < kRuns; ++run) {
        CComPort port(std::make_unique<FailingQueueBackend>(workingQueries, earlierRule));
        port.Open("fake", 38400);
        const Stopwatch stopwatch;
        port.ReadLine(kLimitMs);
        const Cost cost = stopwatch.Elapsed();
        wall.push_back(cost.wallMs);
        cpu.push_back(cost.cpuMs);
        share.push_back(100 * cost.cpuMs / cost.wallMs);
    }
    std::printf("| %s | %s | %s | %s |\n", what, FormatSummary(Summarize(wall)).c_str(),
                FormatSummary(Summarize(cpu)).c_str(), FormatSummary(Summarize(share)).c_str());
}

int Main(int, char **) {
    std::printf("%s\nload at start: %s\n\n", DescribeMachine().c_str(), LoadAverage().c_str());
    std::printf(
        "| ReadLine(%d) on a port whose queries ... | wall ms | CPU ms | CPU %% of wall |\n",
        kLimitMs);
    std::printf("|---|---|---|---|\n");
    Measure("never work (read blind)", 0);
    Measure("worked once, then fail for good", 1);
    Measure("fail, with the earlier rule (a wait ends at once)", 0, true);
    std::printf("\nload at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-queue-failure-bench", pelmora::bench::Main, argc,
                                        argv);
}
