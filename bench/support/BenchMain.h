#pragma once

namespace pelmora::bench {

// Runs a benchmark's own main and turns an exception into a message on standard error and
// exit status 1.
int RunBenchmark(const char *name, int (*benchmarkMain)(int, char **), int argc, char **argv);

} // namespace pelmora::bench
