// What the record of a reset adds to the reset: the whole step between the outcome being known
// and being reported (the port's address and description looked up, the user and host names,
// the JSON line, the append under its lock and the flush to the disk), on the file system of
// the folder given (--dir, by default the current one: a real disk, not a tmpfs), into a new
// file and into one that already holds 10,000 records.
#include "bench/support/BenchMain.h"
#include "bench/support/Machine.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/Summary.h"
#include "instrument/ResetLines.h"
#include "record/KeepRecord.h"
#include "serial/ports/PortMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace pelmora::bench {

namespace {

namespace fs = std::filesystem;

// What a reset that erased everything heard: found at 38400 baud, every line sent answered.
ResetHeard WholeReset() {
    ResetHeard heard;
    heard.connection.status = ConnectStatus::Connected;
    heard.connection.baudRate = 38400;
    heard.connection.attempts = {{38400, {}, "Tamrik Instruments,TLD-4020,SIM0001,1.1.0"}};
    for (const char *line :
         {reset_lines::kErrorQuery, reset_lines::kGeneralReset, reset_lines::kEraseSaved}) {
        heard.afterIdentity.push_back({line, "0,\"No error\""});
    }
    for (const char *line : reset_lines::kUserCalibrationReset) {
        heard.afterIdentity.push_back({line, "0,\"No error\""});
    }
    heard.eraseSaved = true;
    heard.resetCalibration = true;
    return heard;
}

// The keeper's whole step, as pelmora-cli takes it.
void KeepOne(const ResetHeard &heard) {
    const PortMap ports = PortMap::FromEnvironment();
    const RecordedPort port{"cli", "COM3", 3, ports.Address(3), ports.Description(3)};
    if (const auto problem = KeepResetRecord(port, ResetOutcome::Success, heard)) {
        throw std::runtime_error(*problem);
    }
}

// The file's last line, its newline included.
std::string ReadLastLine(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        last = line;
    }
    return last + "\n";
}

Summary Measure(int runs, const ResetHeard &heard) {
    std::vector<double> wall;
    for (int run = 0; run < runs; ++run) {
        const Stopwatch stopwatch;
        KeepOne(heard);
        wall.push_back(stopwatch.Elapsed().wallMs);
    }
    return Summarize(wall);
}

int Main(int argc, char **argv) {
    fs::path dir = fs::current_path();
    int runs = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::atoi(argv[i + 1]);
        }
    }
    const fs::path folder = dir / ("pelmora-record-bench-" + std::to_string(::getpid()));
    const fs::path file = folder / "resets.jsonl";
    ::setenv("PELMORA_RECORD_FILE", file.c_str(), 1);
    const ResetHeard heard = WholeReset();
    std::printf("%s\nload at start: %s\nrecord file in %s\n\n", DescribeMachine().c_str(),
                LoadAverage().c_str(), dir.c_str());

    const Summary fresh = Measure(runs, heard);
    {
        // The rest of the 10,000 in one go: only the file's size matters to the append.
        std::ofstream more(file, std::ios::app | std::ios::binary);
        const std::string line = ReadLastLine(file);
        for (int n = runs; n < 10'000; ++n) {
            more << line;
        }
    }
    const Summary full = Measure(runs, heard);
    std::printf("| %d runs | wall ms |\n|---|---|\n", runs);
    std::printf("| record kept, a new file | %s |\n", FormatSummary(fresh).c_str());
    std::printf("| record kept, after 10,000 records | %s |\n", FormatSummary(full).c_str());
    std::printf("\nload at end: %s\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace pelmora::bench

int main(int argc, char **argv) {
    return pelmora::bench::RunBenchmark("pelmora-record-bench", pelmora::bench::Main, argc, argv);
}
