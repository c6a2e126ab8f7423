#pragma once

#include "instrument/ErrorAnswer.h"
#include "tools/cli/JsonOutput.h"

#include <string>
#include <vector>

namespace pelmora::cli {

// Says on standard error what the answers to ERR? after the identity told: each error number
// the instrument reported, with the line that it followed, and, when `done` and no line got
// an answer at all, that the instrument fell silent.
void ReportAnswers(const std::vector<ErrorQuery> &queries, bool done);

// Whether --strict fails the command: an error number, or no answer at all after the identity.
bool AnswersFailStrict(const std::vector<ErrorQuery> &queries);

// "answers": each line sent after the identity, its answer (escaped as in the trace; null when
// none came within the limit), and what the answer says ("status": "no-error", "error",
// "none", "not-a-number"; "error": the number); and "silent_after_identity".
void AddAnswers(Json &object, const std::vector<ErrorQuery> &queries);

// What a reset that stopped half-way had sent, for a person: "Sent: the general reset
// (*RST;*RST 1;ERR?;LOCAL).\nNothing more was sent: saved configurations kept, calibration
// kept.\n" and the like.
std::string DescribeResetLinesSent(const std::vector<ErrorQuery> &queries);

} // namespace pelmora::cli
