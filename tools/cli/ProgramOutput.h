#pragma once

#include <string>

namespace pelmora::cli {

// Notes that output could not be written (`what` names it, such as "the trace to 'x'"), and
// says so on standard error at once, with the system's reason when `error` is not 0. The
// program then ends with kExitOutputFailed.
void NoteOutputFailure(const std::string &what, int error);

// Flushes standard output now, for a line that must be seen before what comes next. A failure
// is reported, with its reason, by FinishOutput.
void FlushStandardOutput();

// The last step of every run: flushes and closes standard output and error, reports a failure
// of either on standard error when it can, and returns the exit status: `status`, or
// kExitOutputFailed when any output was lost.
int FinishOutput(int status);

// With --json anywhere among the arguments, a usage error is also printed as a JSON object.
void SetUsageErrorsInJson(bool json);
bool UsageErrorsInJson();

} // namespace pelmora::cli
