#include "bench/support/BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace pelmora::bench {

int RunBenchmark(const char *name, int (*benchmarkMain)(int, char **), int argc, char **argv) {
    // The resets a benchmark runs are no one's: they stay out of the user's record of resets
    // (a benchmark of the record names a file of its own).
    ::setenv("PELMORA_RECORD_FILE", "", 1);
    try {
        return benchmarkMain(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

} // namespace pelmora::bench
