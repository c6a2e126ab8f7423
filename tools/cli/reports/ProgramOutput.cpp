#include "tools/cli/reports/ProgramOutput.h"

#include "tools/cli/platform/Terminal.h"
#include "tools/cli/reports/ExitStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace pelmora::cli {

namespace {

bool g_outputFailed = false;
bool g_usageErrorsInJson = false;
// Why standard output could not be written when it was flushed before the end, if it was.
int g_earlyOutputError = 0;

// Flushes the stream and checks that every write to it went through, then closes it. False
// when any of it failed; `error` is then the error number when it is still known, else 0 (a
// write that failed before this last flush).
bool FlushAndClose(std::ostream &stream, std::FILE *file, int &error) {
    errno = 0;
    stream.flush();
    bool failed = std::fflush(file) != 0 || std::ferror(file) != 0 || stream.bad();
    error = errno;
    if (!CloseStandardStream(file) && !failed) {
        failed = true;
        error = errno;
    }
    return !failed;
}

} // namespace

void NoteOutputFailure(const std::string &what, int error) {
    g_outputFailed = true;
    std::cerr << "pelmora-cli: could not write " << what;
    if (error != 0) {
        std::cerr << ": " << std::strerror(error);
    }
    std::cerr << std::endl;
}

void FlushStandardOutput() {
    // A write that failed while the text went out (a text longer than the buffer) left its
    // reason in errno, and the buffer it could not write is gone.
    if (std::ferror(stdout) != 0 && g_earlyOutputError == 0) {
        g_earlyOutputError = errno;
    }
    errno = 0;
    std::cout.flush();
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::cout.bad()) &&
        g_earlyOutputError == 0) {
        g_earlyOutputError = errno;
    }
}

int FinishOutput(int status) {
    int error = 0;
    if (!FlushAndClose(std::cout, stdout, error)) {
        NoteOutputFailure("to standard output", error != 0 ? error : g_earlyOutputError);
    }
    if (!FlushAndClose(std::cerr, stderr, error)) {
        g_outputFailed = true; // there is nowhere left to say so
    }
    return g_outputFailed ? kExitOutputFailed : status;
}

void SetUsageErrorsInJson(bool json) {
    g_usageErrorsInJson = json;
}

bool UsageErrorsInJson() {
    return g_usageErrorsInJson;
}

} // namespace pelmora::cli
