/*
 * Turns a port argument into a port number by trying its forms in a fixed order: "auto", a usb:
 * form, a URL, anything with a slash or backslash as a device path, a COM name, then bare digits.
 * NotAPortProblem explains a refusal with the same form tests. TakePortArgument joins the two and
 * also refuses a bare number that the port map reports as claimed twice.
 */
#include "tools/cli/arguments/PortArgument.h"

#include "serial/network/PortUrl.h"

#include <algorithm>

namespace pelmora::cli {

std::optional<int> ParsePortArgument(const std::string &text, PortMap &ports) {
    // "auto" is tested first, so it is never taken for a name or a path.
    if (text == kAutoPortArgument) {
        return kAutoPort;
    }
    if (HasUsbForm(text)) {
        // The number comes from ChooseUsbPort, whose problem text NotAPortProblem reuses when no
        // adapter fits.
        return ChooseUsbPort(text, ports.UsbPorts()).number;
    }
    if (HasUrlForm(text)) {
        return ports.NumberForUrlOfThisRun(text);
    }
    // A device path on Linux (/dev/ttyUSB0) or Windows (\\.\COM5).
    if (text.find_first_of("/\\") != std::string::npos) {
        return ports.NumberForAddress(text);
    }
    // A COM name is tried before bare digits, and both come after the path test, so "COM5" never
    // counts as a path.
    if (const std::optional<int> n = PortNumberOfName(text)) {
        return n;
    }
    return PortNumberOfDigits(text);
}

bool TakeAllowConsoleOption(Arguments &args) {
    // Every copy of the option is removed, wherever it stands; the result is true when there was
    // at least one.
    return std::erase(args, std::string(kAllowConsoleOption)) > 0;
}

std::string NotAPortProblem(const std::string &text, const PortMap &ports) {
    if (HasUsbForm(text)) {
        return ChooseUsbPort(text, ports.UsbPorts()).problem + "; nothing was opened";
    }
    if (HasUrlForm(text)) {
        std::string problem;
        // A URL that ParsePortUrl accepts was refused only because no number was free, and one it
        // rejects gets ParsePortUrl's own problem.
        return ParsePortUrl(text, problem)
                   ? "no port number is free for '" + text +
                         "': COM1 to COM255 all have a local device or a ports file entry"
                   : problem;
    }
    return "'" + text +
           "' is not a port: use COM1-COM255, 1-255, a device path, usb:SERIAL, usb:VID:PID, "
           "rfc2217://HOST:PORT, socket://HOST:PORT or auto";
}

std::optional<std::string> TakePortArgument(const std::string &text, PortMap &ports, int &port) {
    const std::optional<int> number = ParsePortArgument(text, ports);
    if (!number) {
        return NotAPortProblem(text, ports);
    }
    // A device path or a URL says which of the two it is; "COM<n>" and "<n>" do not.
    const bool byNumber = PortNumberOfName(text) || PortNumberOfDigits(text);
    // Only a number given as COM<n> or <n> is refused; a device path or URL that leads to the same
    // number goes ahead.
    if (const std::string claims = ports.ClaimedTwiceText(*number); byNumber && !claims.empty()) {
        return claims + "; nothing was opened: " + kSettleClaimedTwice;
    }
    // port is written only on success; on every refusal it keeps its old value.
    port = *number;
    return std::nullopt;
}

} // namespace pelmora::cli
