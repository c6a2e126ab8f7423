/*
 * Runs the mem command: reads one value or a block from the instrument's memory by address, or
 * writes one value, and reports it as text or as one JSON object. RunMemCommand parses the request
 * and opens the port through StartPortCommand, then connects with ConnectToInstrument. It hands
 * the connected port to Read or Write, and each returns a MemResult or nothing. MemOutcome turns
 * three things into the outcome named in the JSON: the connection status, whether a result came,
 * and whether the port closed itself. The answers that a write collects feed both the JSON and the
 * strict exit check.
 */
#include "tools/cli/commands/Commands.h"

#include "instrument/InstrumentConnection.h"
#include "instrument/MemoryAccess.h"
#include "serial/ComPort.h"
#include "serial/ports/PortMap.h"
#include "tools/cli/arguments/MemRequest.h"
#include "tools/cli/commands/CommandPort.h"
#include "tools/cli/commands/PortHelp.h"
#include "tools/cli/reports/AnswersReport.h"
#include "tools/cli/reports/ConnectReport.h"
#include "tools/cli/reports/JsonOutput.h"
#include "tools/cli/reports/MemOutput.h"
#include "tools/cli/reports/Outcome.h"
#include "tools/cli/reports/TraceWriter.h"

#include <iostream>
#include <optional>
#include <vector>

namespace pelmora::cli {

namespace {

// The PORT line is built by PortOperandHelp and starts at column 21, where the other options'
// descriptions start ("  --allow-console" is 17 columns plus 4 spaces).
const std::string kMemHelp =
    R"help(Usage: pelmora-cli mem read PORT ADDRESS --float|--short|--byte|--block=N
                       [OPTIONS]
       pelmora-cli mem write PORT ADDRESS --float=V|--short=V|--byte=V
                       [OPTIONS] --yes [--strict]

Reads or writes the instrument's memory by address. The instrument is found
first as the reset finds it: 38400 baud, then 9600, and it must identify itself
as a Tamrik or Orvandell instrument. Values lie in its memory least significant
byte first.

)help" +
    PortOperandHelp(21, "; or auto: the one instrument that a scan of every port finds") +
    R"help(  --allow-console    use PORT even though it is the system console
  ADDRESS            the address of the first byte: an integer such as 100,
                     -4 or 0x64
  --float[=V]        a 4-byte IEEE 754 single-precision number
  --short[=V]        a 2-byte value (-32768 to 65535)
  --byte[=V]         one byte (0 to 255)
  --block=N          read N bytes (1 to 65536), 64 to a command, shown as a
                     hex dump
  --last-field-zero  send 0 instead of 1 in the last field of every command
  --yes              go ahead with a write: it changes the instrument's memory
  --strict           a write fails (exit 1) when the instrument answered ERR?
                     with an error number, or did not answer any line of the
                     write
  --json             print one JSON object instead, the value(s) read or
                     written in "values" (NaN and infinities as "NaN",
                     "Infinity", "-Infinity") and each value's bytes as in
                     memory in "raw" ("0000C03F" for 1.5); for a write also
                     "answers" and "silent_after_identity"
  --trace            show every line sent and received on standard error,
                     with the time in ms
  --trace=FILE       write that trace to FILE instead

A read prints the value and its bits ("1 (0x3F800000)"); a write prints what it
wrote, and standard error names every error number that the instrument
answered ERR? with, and says so when the instrument answered nothing at all.
When no instrument answers, standard error says what was heard at each rate.
Exit status: 0 done, 1 port or instrument failed or no valid answer to a read
(with --strict also an error number or no answer to a write), 2 wrong usage
(nothing was opened; also a write without --yes), 4 output could not be
written.
)help";

// What a read or a write did: the text for a person, and for --json the values and each
// value's bytes in hexadecimal, which keep every bit (also of a NaN).
struct MemResult {
    // For a person: one described value and a newline, or a block's hex dump.
    std::string text;
    // One entry per value read or written; a block gives one entry per byte.
    Json values;
    // The hex of each value's bytes in memory order, entry for entry with values.
    Json raw;
};

// Gives the "type" member of the JSON; a kind outside the enum falls out of the switch and gets an
// empty name.
std::string KindName(MemValueKind kind) {
    switch (kind) {
    case MemValueKind::Float:
        return "float";
    case MemValueKind::Short:
        return "short";
    case MemValueKind::Byte:
        return "byte";
    case MemValueKind::Block:
        return "block";
    }
    return {};
}

// Reads; nothing when no valid answer came.
std::optional<MemResult> Read(CComPort &port, const MemRequest &r) {
    // Each kind calls its own memory read with the request's address and lastFieldZero flag, and
    // the value is used only when that call returned true.
    switch (r.kind) {
    case MemValueKind::Float: {
        // Starts at zero; when the read fails the value is not used.
        float value = 0;
        if (!MemReadFloat(port, r.address, r.lastFieldZero, value)) {
            return std::nullopt;
        }
        return MemResult{DescribeFloat(value) + "\n", Json::array({FloatJson(value)}),
                         Json::array({MemoryBytesHex(value)})};
    }
    case MemValueKind::Short: {
        short value = 0;
        if (!MemReadShort(port, r.address, r.lastFieldZero, value)) {
            return std::nullopt;
        }
        return MemResult{DescribeShort(value) + "\n", Json::array({value}),
                         Json::array({MemoryBytesHex(value)})};
    }
    case MemValueKind::Byte: {
        unsigned char value = 0;
        if (!MemReadByte(port, r.address, r.lastFieldZero, value)) {
            return std::nullopt;
        }
        return MemResult{DescribeByte(value) + "\n", Json::array({value}),
                         Json::array({MemoryBytesHex(value)})};
    }
    case MemValueKind::Block: {
        // The buffer is sized from blockLength, which the help bounds to 1 to 65536; MemReadBlock
        // fills it in place.
        std::vector<unsigned char> bytes(static_cast<size_t>(r.blockLength));
        if (!MemReadBlock(port, r.address, r.lastFieldZero, bytes.data(), r.blockLength)) {
            return std::nullopt;
        }
        Json values = Json::array();
        Json raw = Json::array();
        // Every byte becomes a value and a raw entry of its own, so a 3-byte block gives three
        // numbers and three hex strings.
        for (const unsigned char byte : bytes) {
            values.push_back(byte);
            raw.push_back(MemoryBytesHex(byte));
        }
        // For a block, the text is HexDump's rendering of the bytes from the request's address.
        return MemResult{HexDump(r.address, bytes.data(), r.blockLength), std::move(values),
                         std::move(raw)};
    }
    }
    // Reached only for a kind outside the enum, which counts as no valid answer.
    return std::nullopt;
}

// Writes; nothing when the port was lost on the way. `answers` receives each line sent with
// the answer read after it.
std::optional<MemResult> Write(CComPort &port, const MemRequest &r,
                               std::vector<ErrorQuery> &answers) {
    // Because ok starts false, any case that does not write, such as Block, returns nothing.
    bool ok = false;
    std::string written;
    Json value;
    std::string raw;
    switch (r.kind) {
    case MemValueKind::Float:
        // Each writer adds every line it sends, with the answer read after it, to answers; the
        // caller reports them even when the write fails.
        ok = MemWriteFloat(port, r.address, r.lastFieldZero, r.floatValue, &answers);
        written = DescribeFloat(r.floatValue);
        value = FloatJson(r.floatValue);
        raw = MemoryBytesHex(r.floatValue);
        break;
    case MemValueKind::Short:
        ok = MemWriteShort(port, r.address, r.lastFieldZero, r.shortValue, &answers);
        // The text and the JSON value come from shortGiven, while the raw bytes come from
        // shortValue, the short that MemWriteShort sends.
        written = DescribeWrittenShort(r.shortGiven);
        value = r.shortGiven;
        raw = MemoryBytesHex(r.shortValue);
        break;
    case MemValueKind::Byte:
        ok = MemWriteByte(port, r.address, r.lastFieldZero, r.byteValue, &answers);
        written = DescribeByte(r.byteValue);
        value = r.byteValue;
        raw = MemoryBytesHex(r.byteValue);
        break;
    case MemValueKind::Block:
        break; // refused when the arguments were read
    }
    // A failed write gives no result, and the caller then always reports a lost connection.
    if (!ok) {
        return std::nullopt;
    }
    // The address is printed in decimal whatever form it was given in, so 0x64 shows as 100.
    return MemResult{"Wrote " + written + " at " + std::to_string(r.address) + ".\n",
                     Json::array({value}), Json::array({raw})};
}

// `lost`: the port closed itself (the device went away) during the read or write.
Outcome MemOutcome(const MemRequest &request, const ConnectResult &connected, bool done,
                   bool lost) {
    // A failed connection comes first: its status alone decides the outcome, whatever done and
    // lost say.
    if (connected.status != ConnectStatus::Connected) {
        return OutcomeOf(connected.status);
    }
    if (done) {
        return request.write ? Outcome::Written : Outcome::Read;
    }
    // Without a result, a write always counts as a lost connection, and so does a read whose port
    // closed itself; a read on a port still open got no valid answer.
    return request.write || lost ? Outcome::ConnectionLost : Outcome::NoValidAnswer;
}

} // namespace

// Returns the exit status: whatever StartPortCommand returns when it stops the command early;
// otherwise success only when a result came and --strict finds no fault in the answers.
int RunMemCommand(const Arguments &args, RunPorts &ports) {
    MemRequest request;
    TraceWriter trace;
    CComPort port = ports.MakePort();
    // The parser fills the request declared above by reference, so the request's fields are set
    // once StartPortCommand has parsed.
    const auto parse = [&request](const Arguments &rest, PortMap &map) {
        return ParseMemRequest(rest, map, request);
    };
    if (const std::optional<int> status =
            StartPortCommand({args, kMemHelp, parse, request, ports}, trace, port)) {
        return *status;
    }
    const ConnectResult connected = ConnectToInstrument(port, request.port);
    std::optional<MemResult> result;
    std::vector<ErrorQuery> answers;
    bool lost = false;
    if (connected.status == ConnectStatus::Connected) {
        // Memory commands are sent only over a connected port.
        result = request.write ? Write(port, request, answers) : Read(port, request);
        // Only the port's own I/O closes it before the end: the device went away.
        lost = !result && !port.IsOpen();
        // The three messages tell apart a write, which may have changed memory partly, a read that
        // lost its port, and a read that only got a bad answer.
        if (!result) {
            std::cerr << (request.write ? "pelmora-cli: the connection to the instrument was lost "
                                          "during the write; it may be incomplete\n"
                          : lost        ? "pelmora-cli: the connection to the instrument was lost "
                                          "during the read\n"
                                        : "pelmora-cli: the instrument gave no valid answer to "
                                          "the read\n");
        }
    } else {
        // ReportNotConnected says why there is no connection; result stays empty, so the exit
        // status is failure.
        ReportNotConnected(port, connected);
    }
    // The JSON object is printed whatever happened, with empty values and raw arrays when there
    // was no result; plain text prints nothing on standard output when there is no result.
    if (request.output.json) {
        Json object = PortJson(ports.Map(), request.port);
        AddConnection(object, port, connected);
        object["outcome"] = OutcomeName(MemOutcome(request, connected, result.has_value(), lost));
        object["address"] = request.address;
        object["type"] = KindName(request.kind);
        object["values"] = result ? result->values : Json::array();
        object["raw"] = result ? result->raw : Json::array();
        if (request.write) {
            // Only a write collects answers, so only a write gets the answer members.
            AddAnswers(object, answers);
        }
        PrintJson(object);
    } else if (result) {
        std::cout << result->text;
    }
    // Answers are reported on standard error in both modes, after the output; a read leaves
    // answers empty.
    ReportAnswers(answers, result.has_value());
    // With --strict, AnswersFailStrict can turn a successful write into a failure.
    const bool failsStrict = request.strict && AnswersFailStrict(answers);
    return result && !failsStrict ? kExitSuccess : kExitFailure;
}

} // namespace pelmora::cli
