/*
 * Builds the help text about ports: the PORT operand line for each command's option list, and the
 * main help's paragraphs on port names, numbered devices and ports files. Wrap lays words out on
 * lines of at most 78 columns. It turns the unbroken-space marker into a real space only after a
 * line has been chosen, so marked phrases never split. DeviceTable asks PortNames for the device
 * path of every port number and splits each path into a stem and a trailing number with
 * SplitNumber. It then joins runs whose numbers advance together into one phrase.
 */
#include "tools/cli/commands/PortHelp.h"

#include "serial/ports/PortNames.h"
#include "tools/cli/platform/Terminal.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace pelmora::cli {

namespace {

// A help's lines fit a terminal of 80 columns.
constexpr std::size_t kHelpWidth = 78;

// The port forms that every command's PORT line shares; each command's own addition follows them.
constexpr std::string_view kPortForms =
    "COM<n> or <n> (1-255), a device path that stands for one, a USB adapter as usb:SERIAL or "
    "usb:VID:PID, rfc2217://HOST:PORT or socket://HOST:PORT";

// The words of `text` on lines of at most kHelpWidth columns, each but the first begun with
// `indent` spaces; the first goes on from `column`.
std::string Wrap(std::string_view text, std::size_t column, std::size_t indent) {
    // Splitting on whitespace collapses runs of spaces and line ends; the marker is not
    // whitespace, so it keeps two words as one.
    std::istringstream words{std::string(text)};
    std::string wrapped;
    std::size_t at = column;
    bool first = true;
    for (std::string word; words >> word;) {
        // A word that would pass column 78 after its separating space starts a new indented line;
        // the first word never breaks, even past the width. At column 70, a 9-letter word needs
        // 70+1+9=80 > 78, so it wraps.
        if (!first && at + 1 + word.size() > kHelpWidth) {
            wrapped += '\n' + std::string(indent, ' ');
            at = indent;
        } else if (!first) {
            wrapped += ' ';
            ++at;
        }
        // The marker is replaced after the line was chosen; it is as wide as a space, so at stays
        // right.
        std::replace(word.begin(), word.end(), kUnbrokenSpace, ' ');
        wrapped += word;
        at += word.size();
        first = false;
    }
    // The result always ends with a newline; empty text gives a lone newline.
    return wrapped + '\n';
}

// A device path split into its stem and the number at its end ("/dev/ttyUSB" and 3).
struct NumberedPath {
    std::string stem;
    // -1 means the path has no trailing number.
    int index = -1;
};

NumberedPath SplitNumber(const std::string &path) {
    std::size_t digits = path.size();
    // Walks back over trailing digits: for "/dev/ttyUSB3" it stops at 11, just before the 3.
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(path[digits - 1])) != 0) {
        --digits;
    }
    // With no trailing digits (an empty path too), the whole path is the stem.
    if (digits == path.size()) {
        return {path, -1};
    }
    // "/dev/ttyS10" gives "/dev/ttyS" and 10.
    return {path.substr(0, digits), std::stoi(path.substr(digits))};
}

// "COM1-32 are /dev/ttyS0-31, COM33-96 /dev/ttyUSB0-63, ...": the runs of numbers whose device
// paths are numbered in step, as the port names give them.
std::string DeviceTable() {
    const PortNames names{PortNameRoots{}};
    std::string table;
    // A run begins at port number first with path start; first 0 means no run is open yet.
    int first = 0;
    NumberedPath start;
    // Closes the run from first to last; a run whose first path has no number adds nothing. COM1
    // at /dev/ttyS0 through COM32 gives "COM1-32 are /dev/ttyS0-31", since 0 + 32 - 1 is 31.
    const auto addRun = [&](int last) {
        if (first == 0 || start.index < 0) {
            return;
        }
        table += (table.empty() ? "" : ", ") + PortName(first) + "-" + std::to_string(last) +
                 (table.empty() ? " are " : " ") + start.stem + std::to_string(start.index) + "-" +
                 std::to_string(start.index + last - first);
    };
    // Goes one past the last port number with an empty path, which is never in step, so the loop
    // itself closes the last run.
    for (int n = kFirstPortNumber; n <= kLastPortNumber + 1; ++n) {
        const NumberedPath path = SplitNumber(n <= kLastPortNumber ? names.DevicePath(n) : "");
        // In step means the same stem and a number that has advanced exactly as far as the port
        // number: with COM1 at /dev/ttyS0, COM5 is in step only at /dev/ttyS4.
        const bool inStep = first != 0 && path.stem == start.stem && path.index >= 0 &&
                            path.index == start.index + (n - first);
        if (!inStep) {
            addRun(n - 1);
            first = n;
            start = path;
        }
    }
    // Empty when no run had numbered paths, so no lone period is returned.
    return table.empty() ? table : table + ".";
}

} // namespace

// Pads "  PORT" out to column, then wraps the forms with the first and following lines at column;
// column must be at least 6, the width of "  PORT".
std::string PortOperandHelp(std::size_t column, std::string_view more) {
    const std::string name = "  PORT";
    return name + std::string(column - name.size(), ' ') +
           Wrap(std::string(kPortForms) + std::string(more), column, column);
}

std::string PortsHelp() {
    // Each paragraph is wrapped from column 0 with no indent; kPortWords supplies the platform's
    // own wording.
    std::string help = Wrap("PORT is COM<n> or <n> (1-255), " + std::string(kPortWords.devicePath) +
                                ", a USB adapter by its serial number, usb:SERIAL, or by vendor "
                                "and product ID in hexadecimal, usb:VID:PID (as 0403:6001), or a "
                                "network port: rfc2217://HOST:PORT (Telnet with COM port control, "
                                "RFC 2217) or socket://HOST:PORT (raw TCP).",
                            0, 0);
    // The device table appears only where port numbers stand for numbered device paths.
    if (kPortWords.numberedDevices) {
        help += Wrap(DeviceTable(), 0, 0);
    }
    help += Wrap(kPortWords.devices, 0, 0);
    // A blank line sets the ports-file paragraph apart.
    help += '\n' + Wrap("A ports file gives network ports the numbers that no local device has, "
                        "one \"COM<n> URL [description]\" a line: " +
                            std::string(kPortWords.portsFiles) +
                            "; PELMORA_PORTS_FILE names the one file to read instead. "
                            "'pelmora-cli list' shows what they give. A number that a local "
                            "device and a ports file both claim is not used by its number: name "
                            "the device path or the URL instead. A line may name a local device "
                            "instead of a URL, by its device path (under /dev on Linux) or by "
                            "usb:SERIAL or usb:VID:PID (\"COM40 usb:A12345 Bench 3\"): while "
                            "present, that device is COM40 and not its own number.",
                        0, 0);
    return help;
}

} // namespace pelmora::cli
