#include "bench/support/BenchMain.h"

#include <cstdio>
#include <exception>

namespace pelmora::bench {

int RunBenchmark(const char *name, int (*benchmarkMain)(int, char **), int argc, char **argv) {
    try {
        return benchmarkMain(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

} // namespace pelmora::bench
