// pelmora-sim's line assembly: the bytes a client sends, cut into lines and transcript records.
//
// Input: a flags byte, then the bytes received. With the flags' low bit set, byte 0xFE stands
// for an idle pause (the open record is closed and the finished ones handed over) and 0xFF
// for a change of rate. Invariants: one line per carriage return; a line holds no carriage
// return, no line feed and at most kMaxLineBytes; it is the bytes received since the previous
// line without line feeds, cut at kMaxLineBytes; each record ends at most one line, keeps at
// most kMaxLineBytes before its carriage return and as many line feeds after it, and the
// records together are the bytes received when nothing was cut.
#include "serial/LineLimit.h"
#include "tests/fuzz/Require.h"
#include "tools/sim/LineAssembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::sim {
namespace {

using pelmora::fuzz::Require;

std::string WithoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

void CheckRecords(const std::vector<LineAssembler::Record> &records) {
    for (const LineAssembler::Record &record : records) {
        Require(record.baud == 38400 || record.baud == 9600);
        const auto cr = record.bytes.find('\r');
        Require(cr == std::string::npos || cr == record.bytes.rfind('\r'));
        const std::string beforeEnd = record.bytes.substr(0, cr);
        Require(beforeEnd.size() <= kMaxLineBytes);
        // What follows the carriage return is line feeds alone, and bounded like a line.
        if (cr != std::string::npos) {
            const std::string after = record.bytes.substr(cr + 1);
            Require(after.find_first_not_of('\n') == std::string::npos);
            Require(after.size() <= kMaxLineBytes);
        }
    }
}

} // namespace
} // namespace pelmora::sim

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace pelmora::sim;
    using pelmora::kMaxLineBytes;
    if (size == 0) {
        return 0;
    }
    const bool controls = (data[0] & 1) != 0;
    LineAssembler assembler;
    std::vector<LineAssembler::Record> records;
    std::string received;  // every byte fed
    std::string sinceLine; // the bytes fed since the last line ended
    bool anyLineCut = false;
    // The line feeds after the last line's end while its record is open.
    std::optional<std::size_t> openLineFeeds;
    int baud = 38400;
    for (std::size_t i = 1; i < size; ++i) {
        const char byte = static_cast<char>(data[i]);
        if (controls && data[i] == 0xFE) {
            assembler.CloseOpenRecord();
            openLineFeeds.reset();
            const std::vector<LineAssembler::Record> taken = assembler.TakeFinished();
            records.insert(records.end(), taken.begin(), taken.end());
            continue;
        }
        if (controls && data[i] == 0xFF) {
            baud = baud == 38400 ? 9600 : 38400;
            continue;
        }
        received += byte;
        const std::optional<std::string> line = assembler.Feed(byte, baud);
        Require(line.has_value() == (byte == '\r'));
        if (byte == '\n' && openLineFeeds) {
            anyLineCut = anyLineCut || ++*openLineFeeds > kMaxLineBytes;
            continue;
        }
        openLineFeeds.reset();
        if (!line) {
            sinceLine += byte;
            continue;
        }
        openLineFeeds = 0;
        Require(line->find_first_of("\r\n") == std::string::npos);
        Require(line->size() <= kMaxLineBytes);
        const std::string expected = WithoutLineFeeds(sinceLine);
        Require(expected.starts_with(*line));
        if (sinceLine.size() <= kMaxLineBytes) {
            Require(*line == expected);
        } else {
            anyLineCut = true;
        }
        sinceLine.clear();
    }
    anyLineCut = anyLineCut || sinceLine.size() > kMaxLineBytes;
    assembler.CloseAll();
    const std::vector<LineAssembler::Record> taken = assembler.TakeFinished();
    records.insert(records.end(), taken.begin(), taken.end());
    Require(!assembler.HasOpenRecord());
    CheckRecords(records);
    std::string recorded;
    for (const LineAssembler::Record &record : records) {
        recorded += record.bytes;
    }
    Require(anyLineCut || recorded == received);
    return 0;
}
