/*
 * Turns one PortScan into a line for a person or into a JSON object. Both check the system console
 * first, then a number claimed twice, then the connect status, so a port caught by either of the
 * first two is reported as not asked, whatever its result holds. ScanJson always adds the
 * connection fields first and then sets "outcome", overwriting "error" for the two not-asked
 * cases.
 */
#include "tools/cli/reports/ScanReport.h"

#include "text/OutsideText.h"
#include "tools/cli/arguments/PortArgument.h"
#include "tools/cli/platform/SystemConsole.h"
#include "tools/cli/reports/ConnectReport.h"
#include "tools/cli/reports/Outcome.h"

namespace pelmora::cli {

namespace {

// What was heard at each rate tried, one sentence after the other.
std::string AllHeard(const ConnectResult &result, const std::string &address) {
    std::string text;
    for (const ConnectionAttempt &attempt : result.attempts) {
        // Sentences are joined by one space with none in front: "At <rate>: nothing was heard. At
        // <rate>: ...".
        text += (text.empty() ? "" : " ") + DescribeHeard(attempt, address);
    }
    return text;
}

} // namespace

std::string DescribeScan(const PortScan &scan) {
    if (scan.systemConsole) {
        return std::string("not asked: it is the system console (name it together with ") +
               kAllowConsoleOption + " to ask it).";
    }
    if (!scan.claimedTwice.empty()) {
        return "not asked: " + EscapeOutsideTextForPeople(scan.claimedTwice) + "; " +
               kSettleClaimedTwice + ".";
    }
    const ConnectResult &result = scan.result;
    // The open error is described up front, although only OpenFailed and ReopenFailed use it.
    const std::string openError = DescribeOpenError(scan.openError, scan.openedPath);
    switch (result.status) {
    case ConnectStatus::Connected:
        // The last attempt is quoted as the one where the instrument answered.
        return FoundAt(result.attempts.back(), scan.openedPath);
    case ConnectStatus::OpenFailed:
        return "not opened: " + openError;
    case ConnectStatus::ReopenFailed:
        // Reports what was heard at the rates already tried, then why the port could not be opened
        // again at kSecondBaudRate.
        return "no instrument: " + AllHeard(result, scan.openedPath) + " Not opened again at " +
               RateForPeople(kSecondBaudRate, scan.openedPath) + ": " + openError;
    case ConnectStatus::NotFound:
        break;
    }
    return "no instrument: " + AllHeard(result, scan.openedPath);
}

std::string ScanLine(const PortScan &scan) {
    return PortName(scan.port) + '\t' + EscapeOutsideTextForPeople(scan.device) + '\t' +
           DescribeScan(scan);
}

Json ScanJson(const PortScan &scan) {
    Json object{
        {"port", PortName(scan.port)}, {"device", scan.device}, {"description", scan.description}};
    AddConnection(object, scan.openError, scan.openedPath, scan.result);
    if (scan.systemConsole) {
        object["outcome"] = OutcomeName(Outcome::SystemConsole);
        // For the console "error" is the person's sentence; for a claimed-twice number it is the
        // unescaped claimedTwice text, which the JSON writer escapes itself.
        object["error"] = DescribeScan(scan);
    } else if (!scan.claimedTwice.empty()) {
        object["outcome"] = OutcomeName(Outcome::ClaimedTwice);
        object["error"] = scan.claimedTwice;
    } else {
        object["outcome"] = OutcomeName(OutcomeOf(scan.result.status));
    }
    return object;
}

} // namespace pelmora::cli
