// pelmora-cli's command line: the port argument, and the arguments of identify, scan, reset, mem
// and history.
//
// Input: a first byte that picks what is parsed (and whether a terminal can ask for missing
// answers), then the arguments separated by zero bytes. Invariants: a port argument stands for
// a port number exactly when it is written "COM<n>" (any case) or "<n>" with n from 1 to 255,
// or is the device path or the ports file's URL of that number; an accepted request names a port
// from 1 to 255 (or "auto" when that is the port given), covers an address range that fits below
// 2^31, writes only with --yes and never a block, writes a float that is finite and a short as
// given (-32768 to 65535, its bits the value sent), is strict only when --strict is given (and
// then for a write or a reset alone), reads a block of 1 to 65536 bytes, takes an answer option
// exactly as the questions take the word, and asks no question where none can be asked or where
// --json is given, records as asked (never both --no-record and --record-required), a scan asks
// 1 to 64 ports at once and names real ports in order, each once, and a history request takes a
// --since only in the form of a UTC time; a refused one says why; the same arguments always give
// the same answer.
#include "serial/network/PortUrl.h"
#include "serial/ports/PortMap.h"
#include "tests/fuzz/Require.h"
#include "tools/cli/arguments/HistoryRequest.h"
#include "tools/cli/arguments/IdentifyRequest.h"
#include "tools/cli/arguments/MemRequest.h"
#include "tools/cli/arguments/PortArgument.h"
#include "tools/cli/arguments/ResetRequest.h"
#include "tools/cli/arguments/ScanRequest.h"
#include "tools/cli/arguments/YesNoAnswer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::cli {
namespace {

using pelmora::fuzz::Require;

// Port names over a device folder that does not exist: every port has a path, none a device;
// and a ports file that gives COM9 a URL. The whole fuzzing process is one run.
PortMap &Ports() {
    static RunUrls runUrls;
    static PortMap ports(PortNames(PortNameRoots{"/nonexistent/pelmora-fuzz", "/nonexistent", ""}),
                         {{"ports", ParsePortsFile("COM9 rfc2217://lab-pc:4001 bench\n")}},
                         &runUrls);
    return ports;
}

Arguments SplitArguments(std::string_view text) {
    Arguments args;
    for (;;) {
        const auto end = text.find('\0');
        args.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return args;
        }
        text.remove_prefix(end + 1);
    }
}

// The port number of "COM<n>" or "<n>", read the plain way.
std::optional<int> PortNumberOfName(const std::string &text) {
    std::string digits = text;
    if (digits.size() > 3) {
        std::string prefix = digits.substr(0, 3);
        std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (prefix == "COM") {
            digits.erase(0, 3);
        }
    }
    if (digits.empty() || digits.size() > 3 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int n = std::atoi(digits.c_str());
    return n >= kFirstPortNumber && n <= kLastPortNumber ? std::optional(n) : std::nullopt;
}

void CheckPortArgument(const std::string &text) {
    const std::optional<int> number = ParsePortArgument(text, Ports());
    if (text == kAutoPortArgument) {
        Require(number == kAutoPort);
        return;
    }
    if (text.find('/') == std::string::npos) {
        Require(number == PortNumberOfName(text));
    } else {
        // A URL's scheme and host may be written in any case.
        Require(!number || Ports().Address(*number) == text || HasUrlForm(text));
    }
    if (number) {
        Require(ParsePortArgument("COM" + std::to_string(*number), Ports()) == number);
        Require(ParsePortArgument(Ports().Address(*number), Ports()) == number);
    }
}

bool Has(const Arguments &args, std::string_view wanted) {
    return std::find(args.begin(), args.end(), wanted) != args.end();
}

// An accepted request's port is a real port number, or "auto" exactly when it was given so.
void RequireNamedPort(int port, const Arguments &args) {
    if (port == kAutoPort) {
        Require(Has(args, kAutoPortArgument));
    } else {
        Require(port >= kFirstPortNumber && port <= kLastPortNumber);
    }
}

void CheckMemRequest(const Arguments &args) {
    MemRequest request;
    const std::optional<std::string> problem = ParseMemRequest(args, Ports(), request);
    MemRequest again;
    Require(ParseMemRequest(args, Ports(), again) == problem);
    if (problem) {
        Require(!problem->empty());
        return;
    }
    Require(again.port == request.port && again.address == request.address &&
            again.kind == request.kind && again.write == request.write);
    RequireNamedPort(request.port, args);
    Require(request.write == (args.front() == "write"));
    const int count = ByteCount(request);
    Require(count >= 1 && count <= kMaxBlockLength);
    Require(static_cast<long long>(request.address) + count - 1 <= INT_MAX);
    if (request.write) {
        Require(request.yes && Has(args, "--yes") && request.kind != MemValueKind::Block);
    }
    Require(request.lastFieldZero == Has(args, "--last-field-zero"));
    Require(request.strict == Has(args, "--strict") && (!request.strict || request.write));
    if (request.write && request.kind == MemValueKind::Float) {
        Require(std::isfinite(request.floatValue));
    }
    if (request.write && request.kind == MemValueKind::Short) {
        Require(request.shortGiven >= -32768 && request.shortGiven <= 65535);
        Require(static_cast<short>(static_cast<std::uint16_t>(request.shortGiven)) ==
                request.shortValue);
    }
}

// The answer that the last "--NAME=WORD" among the arguments gives, as a question takes WORD.
std::optional<bool> LastAnswer(const Arguments &args, const std::string &name) {
    std::optional<bool> answer;
    for (const std::string &arg : args) {
        if (arg.starts_with(name + "=")) {
            answer = ReadYesNoAnswer(std::string_view(arg).substr(name.size() + 1));
            Require(answer.has_value()); // an accepted request took every one of them
        }
    }
    return answer;
}

void CheckResetRequest(const Arguments &args, bool canAsk) {
    ResetRequest request;
    const std::optional<std::string> problem = ParseResetRequest(args, Ports(), canAsk, request);
    ResetRequest again;
    Require(ParseResetRequest(args, Ports(), canAsk, again) == problem);
    if (problem) {
        Require(!problem->empty());
        return;
    }
    Require(again.port == request.port && again.eraseSaved == request.eraseSaved &&
            again.resetCalibration == request.resetCalibration);
    RequireNamedPort(request.port, args);
    const bool asksNothing = request.eraseSaved && request.resetCalibration;
    Require(asksNothing || (canAsk && !request.output.json));
    Require(request.output.json == Has(args, "--json"));
    Require(request.strict == Has(args, "--strict"));
    Require(request.eraseSaved == LastAnswer(args, "--erase-saved"));
    Require(request.resetCalibration == LastAnswer(args, "--reset-calibration"));
    Require(request.noRecord == Has(args, "--no-record"));
    Require(request.recordRequired == Has(args, "--record-required"));
    Require(!(request.noRecord && request.recordRequired));
    Require(Has(args, request.portNamed));
}

// True when some argument is the option `name`, alone or with "=VALUE".
bool HasOption(const Arguments &args, const std::string &name) {
    return std::any_of(args.begin(), args.end(), [&name](const std::string &arg) {
        return arg == name || arg.starts_with(name + "=");
    });
}

void CheckIdentifyRequest(const Arguments &args) {
    IdentifyRequest request;
    const std::optional<std::string> problem = ParseIdentifyRequest(args, Ports(), request);
    IdentifyRequest again;
    Require(ParseIdentifyRequest(args, Ports(), again) == problem);
    if (problem) {
        Require(!problem->empty());
        return;
    }
    Require(again.port == request.port && again.output.trace == request.output.trace);
    RequireNamedPort(request.port, args);
    Require(request.output.json == Has(args, "--json"));
    Require(request.output.trace.has_value() == HasOption(args, "--trace"));
    Require(!request.output.trace || request.output.trace->empty() == Has(args, "--trace"));
}

void CheckScanRequest(const Arguments &args) {
    ScanRequest request;
    const std::optional<std::string> problem = ParseScanRequest(args, Ports(), request);
    ScanRequest again;
    Require(ParseScanRequest(args, Ports(), again) == problem);
    if (problem) {
        Require(!problem->empty());
        return;
    }
    Require(again.ports == request.ports && again.jobs == request.jobs);
    Require(request.jobs >= 1 && request.jobs <= kMaxScanJobs);
    Require(request.jobs == kDefaultScanJobs || HasOption(args, "--jobs"));
    Require(std::is_sorted(request.ports.begin(), request.ports.end()) &&
            std::adjacent_find(request.ports.begin(), request.ports.end()) == request.ports.end());
    for (const int port : request.ports) {
        Require(port >= kFirstPortNumber && port <= kLastPortNumber);
    }
    Require(request.json == Has(args, "--json"));
    Require(request.allowConsole == Has(args, "--allow-console"));
}

// history: a --since that is taken has the form of a UTC time, which orders as the records'
// times do; at most one port or serial number; no option is taken for one.
void CheckHistoryRequest(const Arguments &args) {
    HistoryRequest request;
    const std::optional<std::string> problem = ParseHistoryRequest(args, request);
    if (problem) {
        Require(!problem->empty());
        return;
    }
    Require(request.json == Has(args, "--json"));
    if (request.since) {
        Require(IsSinceTime(*request.since) && Has(args, "--since=" + *request.since));
        Require(request.since->size() >= 10 && (*request.since)[4] == '-');
    }
    if (request.of) {
        Require(!request.of->starts_with("-") && Has(args, *request.of));
    }
}

} // namespace
} // namespace pelmora::cli

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pelmora::cli;
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    const Arguments args = SplitArguments(text);
    switch (data[0] % 3) {
    case 0:
        for (const std::string &arg : args) {
            CheckPortArgument(arg);
        }
        CheckHistoryRequest(args);
        CheckIdentifyRequest(args);
        CheckScanRequest(args);
        break;
    case 1:
        CheckMemRequest(args);
        break;
    default:
        CheckResetRequest(args, data[0] & 0x80);
        break;
    }
    return 0;
}
