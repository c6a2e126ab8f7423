// Times `pelmora-cli identify rfc2217://...` against servers that flood it before COM port
// control is agreed (Telnet options offered and withdrawn without end, an endless data stream,
// and an endless stream after the offer), beside a well-behaved server (ser2net serving the
// simulated instrument). Each flooding run must end with the open's failure, within the open's
// bound; its wall and CPU time show what the flood costs.
#include "bench/support/BenchMain.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Machine.h"
#include "bench/support/Summary.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/Ser2netProcess.h"
#include "tests/support/SimProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora::bench {
namespace {

using namespace std::string_literals;
using test::ScriptedServer;
using test::Ser2netProcess;
using test::ServerPeer;
using test::SimProcess;

// Sends `first`, then `again` over and over until the client goes.
ScriptedServer::Script Flood(const std::string &first, const std::string &again) {
    return [first, again](ServerPeer &peer) {
        std::string burst;
        while (burst.size() < 16384) {
            burst += again;
        }
        if (peer.Send(first)) {
            while (peer.Send(burst)) {
            }
        }
    };
}

// What ser2net offers on connect, COM port control among it.
const std::string kOffers =
    "\xff\xfb\x03\xff\xfd\x03\xff\xfb\x01\xff\xfe\x01\xff\xfd\x00\xff\xfb\x00\xff\xfd\x2c"s;

struct Row {
    std::string name;
    std::string url;
    int exitStatus;
    std::vector<double> wall;
    std::vector<double> cpu;
};

void Time(Row &row) {
    const ChildRun run = RunChild(PELMORA_CLI_PATH, {"identify", row.url});
    if (run.exitStatus != row.exitStatus) {
        throw std::runtime_error("pelmora-cli identify " + row.url + " (" + row.name +
                                 ") ended with " + std::to_string(run.exitStatus));
    }
    row.wall.push_back(run.cost.wallMs);
    row.cpu.push_back(run.cost.cpuMs);
}

int Main(int argc, char **argv) {
    int runs = 5;
    if (argc == 3 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: pelmora-network-flood-bench [--runs N]\n");
        return 2;
    }
    std::printf("network flood benchmark: pelmora-cli identify rfc2217://127.0.0.1:PORT, %d timed "
                "runs per row, ms\n",
                runs);
    std::printf("machine: %s\nload average at start: %s\n", DescribeMachine().c_str(),
                LoadAverage().c_str());

    SimProcess sim;
    Ser2netProcess ser2net(sim.SlavePath(), Ser2netProcess::Mode::Rfc2217);
    ScriptedServer options(Flood("", "\xff\xfb\x01\xff\xfc\x01"s));
    ScriptedServer data(Flood("", "data "));
    ScriptedServer afterOffer(Flood(kOffers, "data "));
    std::vector<Row> rows{
        {"ser2net, the instrument behind it", ser2net.Url(), 0, {}, {}},
        {"flood: WILL 1, WONT 1 without end", options.Url("rfc2217"), 1, {}, {}},
        {"flood: endless data, no offer", data.Url("rfc2217"), 1, {}, {}},
        {"flood: DO 44, then endless data", afterOffer.Url("rfc2217"), 1, {}, {}},
    };
    for (int run = 0; run < runs; ++run) {
        for (Row &row : rows) {
            Time(row);
        }
    }
    std::printf("  %-36s %-30s %s\n", "", "wall: median [min .. max]", "CPU: median [min .. max]");
    for (const Row &row : rows) {
        std::printf("  %-36s %-30s %s\n", row.name.c_str(),
                    FormatSummary(Summarize(row.wall)).c_str(),
                    FormatSummary(Summarize(row.cpu)).c_str());
    }
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace
} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-network-flood-bench", pelmora::bench::Main, argc,
                                        argv);
}
