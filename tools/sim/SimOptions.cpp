/*
 * Turns the command-line arguments into SimOptions, stopping at the first bad one with a message,
 * and supplies the usage text. Flags without a value are matched first; every other option takes
 * the next argument, which is checked by range or by one of the memory parsers shared with
 * SimMemory. --help and --version end the scan at once, so arguments after them are never checked.
 * Single-valued options keep their last value, while --memory, --skip-read-reply and
 * --wrong-read-length accumulate, keyed by address or read number.
 */
#include "tools/sim/SimOptions.h"

#include "tools/sim/SimMemory.h"

#include <charconv>
#include <string_view>

namespace pelmora::sim {

namespace {

// The whole text must be one decimal within [low, high]; on failure value keeps what it had.
bool ParseInt(std::string_view text, int low, int high, int &value) {
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// "K:DELTA" of --wrong-read-length: the read's number from 1, and a change other than 0.
bool ParseLengthChange(std::string_view text, std::map<int, int> &changes) {
    const auto colon = text.find(':');
    int read = 0;
    int delta = 0;
    // Example: "3:-4" cuts four digits from the third read's answer; "3:0", "0:2" and "3:200" are
    // refused.
    if (colon == std::string_view::npos || !ParseInt(text.substr(0, colon), 1, 1000000000, read) ||
        !ParseInt(text.substr(colon + 1), -128, 128, delta) || delta == 0)
        return false;
    // A later change for the same read replaces the earlier one.
    changes[read] = delta;
    return true;
}

bool ParseFill(std::string_view text, std::optional<unsigned char> &fill) {
    if (text == "address") {
        fill.reset();
        return true;
    }
    int address = 0;
    std::vector<unsigned char> bytes;
    // A fill is parsed as a one-byte preset at address 0: "7f" gives 0x7F, while "7", "7f7f" and
    // "zz" fail.
    if (!ParseMemoryPreset("0=" + std::string(text), address, bytes) || bytes.size() != 1)
        return false;
    fill = bytes.front();
    return true;
}

} // namespace

// A static literal, so callers may print it at any time without owning it.
const char *SimUsage() {
    return "usage: pelmora-sim --dir DIR [--port N] [--baud 38400|9600] [--idn TEXT] [--silent]\n"
           "                   [--chatty N] [--blank-in-drain] [--reply-delay MS]\n"
           "                   [--hangup-after N] [--wrong-rate garbled|silent] [--log FILE]\n"
           "                   [--silent-after-idn] [--err-answer TEXT]\n"
           "                   [--memory-fill HH|address] [--memory ADDR=HEX]... "
           "[--lower-case-hex]\n"
           "                   [--read-reply TEXT] [--skip-read-reply K]...\n"
           "                   [--wrong-read-length K:DELTA]...\n"
           "       pelmora-sim --help | --version\n"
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
           "  --silent-after-idn  answer *IDN? and no other query, as if cut off after it\n"
           "  --err-answer TEXT   answer ERR? with TEXT instead of 0\n"
           "Memory (\"!!READ a, n, f\" and \"!!WRITE a, v, f\"):\n"
           "  --memory-fill HH    every cell not written holds the byte HH, or with \"address\"\n"
           "                      (the default) the low byte of its address\n"
           "  --memory ADDR=HEX   the bytes HEX (two digits each) from decimal address ADDR on\n"
           "  --lower-case-hex    answer reads in lower-case hexadecimal digits\n"
           "  --read-reply TEXT   answer every read with TEXT instead of the memory's bytes\n"
           "  --skip-read-reply K leave the K-th read (from 1) unanswered\n"
           "  --wrong-read-length K:DELTA  add DELTA digits (\"0\") to the K-th read's answer,\n"
           "                      or cut -DELTA digits off it\n"
           "Prints \"COM<N> <link> <device>\" once the port is ready; stops on SIGINT/SIGTERM.\n";
}

ParsedOptions ParseSimOptions(int argc, const char *const argv[]) {
    ParsedOptions result;
    SimOptions &o = result.options;
    // Marks BadUsage and returns a copy of the result, so each call site ends parsing with its
    // message.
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
        if (arg == "--version") {
            result.action = ParsedOptions::Action::Version;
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
        if (arg == "--silent-after-idn") {
            o.profile.silentAfterIdn = true;
            continue;
        }
        if (arg == "--lower-case-hex") {
            o.profile.memory.lowerCaseHex = true;
            continue;
        }
        // Only options that take a value get here; with no argument left, text starting with "--"
        // is reported as missing its value and anything else as unknown, so an unknown "--x" given
        // last reads as a missing value.
        if (i + 1 >= argc)
            return fail(
                std::string(arg.starts_with("--") ? "missing value for " : "unknown option ") +
                std::string(arg));
        // The value is consumed even for an unknown option, so the error for "--bogus 5" names the
        // option rather than 5.
        const std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--dir") {
            o.dir = value;
            ok = !value.empty();
        } else if (arg == "--port") {
            ok = ParseInt(value, 1, 255, o.port);
        } else if (arg == "--baud") {
            // The range check comes first; after it, only the instrument's two rates are let
            // through.
            ok = ParseInt(value, 0, 1000000, o.baud) && (o.baud == 38400 || o.baud == 9600);
        } else if (arg == "--err-answer") {
            o.profile.errAnswer = value;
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
            // Any word but "silent" sets Garbled here, but a word other than the two still fails
            // through ok.
            o.wrongRate = value == "silent" ? WrongRate::Silent : WrongRate::Garbled;
        } else if (arg == "--memory-fill") {
            ok = ParseFill(value, o.profile.memory.fill);
        } else if (arg == "--memory") {
            int address = 0;
            std::vector<unsigned char> bytes;
            ok = ParseMemoryPreset(value, address, bytes);
            // The same address given twice keeps the later bytes; where presets at different
            // addresses overlap, SimMemory's constructor lays them in ascending address order, so
            // the higher start wins.
            o.profile.memory.preset[address] = std::move(bytes);
        } else if (arg == "--read-reply") {
            o.profile.memory.readReply = std::string(value);
        } else if (arg == "--skip-read-reply") {
            int read = 0;
            ok = ParseInt(value, 1, 1000000000, read);
            // Repeating the same K adds nothing, as the set keeps it once.
            o.profile.memory.unansweredReads.insert(read);
        } else if (arg == "--wrong-read-length") {
            ok = ParseLengthChange(value, o.profile.memory.readLengthChanges);
        } else if (arg == "--log") {
            o.logPath = value;
            ok = !value.empty();
        } else {
            return fail("unknown option " + std::string(arg));
        }
        if (!ok)
            return fail("bad value for " + std::string(arg) + ": " + std::string(value));
    }
    // Checked after the loop, so --dir may come anywhere; an explicit empty --dir has already
    // failed above.
    if (o.dir.empty())
        return fail("--dir is required");
    return result;
}

} // namespace pelmora::sim
