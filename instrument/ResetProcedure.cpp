#include "instrument/ResetProcedure.h"

#include "instrument/Conversation.h"
#include "instrument/InstrumentConnection.h"
#include "instrument/ResetLines.h"
#include "instrument/ResetMessages.h"

namespace pelmora {

namespace {

namespace msg = reset_messages;
namespace lines = reset_lines;

// Ends the busy indication, then shows the message of this way out.
ResetOutcome Finish(ResetUser &user, ResetOutcome outcome, const char *message) {
    user.EndBusy();
    user.ShowMessage(message);
    return outcome;
}

// The reset lines after the instrument has been found, each answer kept as it came, and the
// answers to the questions as taken.
// A port that has closed itself (the device went away) ends the run: going on would report a
// reset that never reached the instrument. So does a question left unanswered (no answer is
// guessed) and a stop that the user asked for. Returns Success, ConnectionLost,
// AnswerInterrupted or Stopped.
ResetOutcome RunResetPhase(CComPort &port, ResetUser &user, ResetHeard &heard) {
    std::vector<ErrorQuery> &sent = heard.afterIdentity;
    ResetOutcome ending = ResetOutcome::Success;
    const auto send = [&](const char *line) {
        if (user.StopRequested()) {
            ending = ResetOutcome::Stopped;
            return false;
        }
        if (!port.IsOpen()) {
            ending = ResetOutcome::ConnectionLost;
            return false;
        }
        sent.push_back({line, Query(port, line)});
        if (!port.IsOpen()) {
            ending = ResetOutcome::ConnectionLost;
            return false;
        }
        return true;
    };
    const auto ask = [&](const char *question, bool &yes, std::optional<bool> &kept) {
        yes = user.AskYesNo(question);
        if (user.AnswerInterrupted()) {
            ending = ResetOutcome::AnswerInterrupted;
            return false;
        }
        kept = yes;
        return true;
    };
    bool eraseSaved = false;
    bool resetCalibration = false;
    if (!send(lines::kErrorQuery) || !send(lines::kGeneralReset) ||
        !ask(msg::kEraseSavedQuestion, eraseSaved, heard.eraseSaved) ||
        (eraseSaved && !send(lines::kEraseSaved)) ||
        !ask(msg::kResetCalibrationQuestion, resetCalibration, heard.resetCalibration)) {
        return ending;
    }
    if (resetCalibration) {
        for (const char *line : lines::kUserCalibrationReset) {
            if (!send(line)) {
                return ending;
            }
        }
    }
    return ResetOutcome::Success;
}

} // namespace

ResetOutcome RunResetProcedure(CComPort &port, int portNumber, ResetUser &user, ResetHeard *heard,
                               const ResetEnded &ended) {
    user.BeginBusy();
    if (portNumber == 0) {
        return Finish(user, ResetOutcome::NoPortSelected, msg::kSelectPort);
    }
    ResetHeard own;
    ResetHeard &kept = heard != nullptr ? *heard : own;
    kept = {};
    // Whoever keeps a record of the reset hears of its end before the person does.
    const auto end = [&](ResetOutcome outcome) {
        if (ended) {
            ended(outcome, kept);
        }
        return outcome;
    };
    kept.connection = ConnectToInstrument(port, portNumber);
    const ConnectResult &connected = kept.connection;
    switch (connected.status) {
    case ConnectStatus::OpenFailed:
        return Finish(user, end(ResetOutcome::OpenFailed), msg::kOpenFailed);
    case ConnectStatus::ReopenFailed:
        return Finish(user, end(ResetOutcome::ReopenFailed), msg::kReopenFailed);
    case ConnectStatus::NotFound:
        // The port stays open while the message is shown, and is closed right after it.
        Finish(user, end(ResetOutcome::InstrumentNotFound), msg::kNotFound);
        port.Close();
        return ResetOutcome::InstrumentNotFound;
    case ConnectStatus::Connected:
        break;
    }
    user.InstrumentFound(connected.attempts.back().reply, connected.baudRate);
    const ResetOutcome outcome = RunResetPhase(port, user, kept);
    port.Close();
    end(outcome);
    if (outcome == ResetOutcome::AnswerInterrupted || outcome == ResetOutcome::Stopped) {
        user.EndBusy();
        return outcome;
    }
    if (outcome == ResetOutcome::ConnectionLost) {
        return Finish(user, outcome, msg::kConnectionLost);
    }
    return Finish(user, ResetOutcome::Success, msg::kSuccess);
}

} // namespace pelmora
