/*
 * Maps outcomes to their JSON names through one table, and turns the connection and reset
 * procedures' result codes into outcomes. OutcomeName searches the table in order; an outcome
 * missing from it gets an empty name.
 */
#include "tools/cli/Outcome.h"

#include <utility>

namespace pelmora::cli {

namespace {

// Changing a name here changes every JSON object that reports that outcome.
constexpr std::pair<Outcome, const char *> kOutcomeNames[] = {
    {Outcome::Listed, "listed"},
    {Outcome::Identified, "identified"},
    {Outcome::Reset, "reset"},
    {Outcome::Read, "read"},
    {Outcome::Written, "written"},
    {Outcome::UsageError, "usage-error"},
    {Outcome::NoPort, "no-port"},
    {Outcome::OpenFailed, "open-failed"},
    {Outcome::ReopenFailed, "reopen-failed"},
    {Outcome::NotFound, "not-found"},
    {Outcome::ConnectionLost, "connection-lost"},
    {Outcome::NoValidAnswer, "no-valid-answer"},
    {Outcome::AnswerInterrupted, "answer-interrupted"},
    {Outcome::Interrupted, "interrupted"},
    {Outcome::SystemConsole, "system-console"},
    {Outcome::Found, "found"},
    {Outcome::SeveralFound, "several-found"},
};

} // namespace

std::string OutcomeName(Outcome outcome) {
    // Returns the first match. With one entry per outcome, the order of the table does not matter.
    for (const auto &[value, name] : kOutcomeNames) {
        if (value == outcome) {
            return name;
        }
    }
    return {};
}

// Connected falls through to Identified, and so does a value outside the enumeration, after the
// switch.
Outcome OutcomeOf(ConnectStatus status) {
    switch (status) {
    case ConnectStatus::OpenFailed:
        return Outcome::OpenFailed;
    case ConnectStatus::ReopenFailed:
        return Outcome::ReopenFailed;
    case ConnectStatus::NotFound:
        return Outcome::NotFound;
    case ConnectStatus::Connected:
        break;
    }
    return Outcome::Identified;
}

// Stopped becomes Interrupted, and the two open failures keep separate outcomes; every other value
// maps to the outcome of the same meaning.
Outcome OutcomeOf(ResetOutcome outcome) {
    switch (outcome) {
    case ResetOutcome::Success:
        return Outcome::Reset;
    case ResetOutcome::NoPortSelected:
        return Outcome::NoPort;
    case ResetOutcome::OpenFailed:
        return Outcome::OpenFailed;
    case ResetOutcome::ReopenFailed:
        return Outcome::ReopenFailed;
    case ResetOutcome::InstrumentNotFound:
        return Outcome::NotFound;
    case ResetOutcome::ConnectionLost:
        return Outcome::ConnectionLost;
    case ResetOutcome::AnswerInterrupted:
        return Outcome::AnswerInterrupted;
    case ResetOutcome::Stopped:
        return Outcome::Interrupted;
    }
    return Outcome::ConnectionLost; // not reached: every outcome is named above
}

} // namespace pelmora::cli
