#include "tools/sim/SimOptions.h"

#include <charconv>
#include <string_view>

namespace pelmora::sim {

namespace {

bool ParseInt(std::string_view text, int low, int high, int &value) {
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

} // namespace

const char *SimUsage() {
    return "usage: pelmora-sim --dir DIR [--port N] [--baud 38400|9600] [--idn TEXT] [--silent]\n"
           "                   [--chatty N] [--blank-in-drain] [--reply-delay MS]\n"
           "                   [--hangup-after N] [--wrong-rate garbled|silent] [--log FILE]\n"
           "Plays the instrument on a pseudo-terminal linked as DIR/COM<N> (N 1..255, default 1).\n"
           "  --baud RATE         the instrument's own rate (default 38400)\n"
           "  --idn TEXT          reply to *IDN?\n"
           "  --silent            never send anything\n"
           "  --chatty N          after each TERMINAL OFF, send N lines \"STATUS k\"\n"
           "  --blank-in-drain    after TERMINAL OFF, send a blank line and then \"PENDING\"\n"
           "  --reply-delay MS    wait MS before each reply\n"
           "  --hangup-after N    after the N-th received line, close the port and exit\n"
           "  --wrong-rate MODE   at another rate than --baud: garbled bytes or silence\n"
           "  --log FILE          write every received line to FILE\n"
           "Prints \"COM<N> <link> <device>\" once the port is ready; stops on SIGINT/SIGTERM.\n";
}

ParsedOptions ParseSimOptions(int argc, const char *const argv[]) {
    ParsedOptions result;
    SimOptions &o = result.options;
    const auto fail = [&result](std::string message) {
        result.action = ParsedOptions::Action::BadUsage;
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            result.action = ParsedOptions::Action::Help;
            return result;
        }
        if (arg == "--silent") {
            o.profile.silent = true;
            continue;
        }
        if (arg == "--blank-in-drain") {
            o.profile.blankInDrain = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail(
                std::string(arg.starts_with("--") ? "missing value for " : "unknown option ") +
                std::string(arg));
        const std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--dir") {
            o.dir = value;
            ok = !value.empty();
        } else if (arg == "--port") {
            ok = ParseInt(value, 1, 255, o.port);
        } else if (arg == "--baud") {
            ok = ParseInt(value, 0, 1000000, o.baud) && (o.baud == 38400 || o.baud == 9600);
        } else if (arg == "--idn") {
            o.profile.idn = value;
        } else if (arg == "--chatty") {
            ok = ParseInt(value, 0, 1000000, o.profile.chattyLines);
        } else if (arg == "--reply-delay") {
            ok = ParseInt(value, 0, 3600000, o.replyDelayMs);
        } else if (arg == "--hangup-after") {
            ok = ParseInt(value, 1, 1000000000, o.hangupAfterLines);
        } else if (arg == "--wrong-rate") {
            ok = value == "garbled" || value == "silent";
            o.wrongRate = value == "silent" ? WrongRate::Silent : WrongRate::Garbled;
        } else if (arg == "--log") {
            o.logPath = value;
            ok = !value.empty();
        } else {
            return fail("unknown option " + std::string(arg));
        }
        if (!ok)
            return fail("bad value for " + std::string(arg) + ": " + std::string(value));
    }
    if (o.dir.empty())
        return fail("--dir is required");
    return result;
}

} // namespace pelmora::sim
