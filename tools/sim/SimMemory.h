#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelmora::sim {

// What the simulated memory holds at the start, and how its read answers go wrong.
struct MemoryProfile {
    // The value of every cell not written; none: each cell holds the low byte of its address.
    std::optional<unsigned char> fill;
    // Bytes laid down from an address on, in order ("--memory ADDR=HEX").
    std::map<int, std::vector<unsigned char>> preset;
    bool lowerCaseHex = false;
    // Answers every read with this text instead of the memory's bytes.
    std::optional<std::string> readReply;
    // The k-th read (from 1) gets no answer at all.
    std::set<int> unansweredReads;
    // The k-th read's answer has this many hexadecimal digits more (cut short when negative).
    std::map<int, int> readLengthChanges;
};

// The instrument's memory cells and its "!!READ a, n, f" / "!!WRITE a, v, f" commands. Knows
// nothing of lines or ports.
class SimMemory {
public:
    explicit SimMemory(MemoryProfile profile);

    // The answer to "!!READ a, n, f" (given without "!!READ"): 2·n hexadecimal digits, least
    // significant byte first. None when the command is malformed or is to go unanswered.
    std::optional<std::string> Read(std::string_view fields);
    // Applies "!!WRITE a, v, f" (given without "!!WRITE"); a malformed command changes nothing.
    void Write(std::string_view fields);

    unsigned char Cell(long long address) const;
    // The last field of the latest well-formed command.
    std::optional<int> LastField() const { return m_lastField; }

private:
    MemoryProfile m_profile;
    std::unordered_map<long long, unsigned char> m_written;
    int m_reads = 0;
    std::optional<int> m_lastField;
};

// Parses "ADDR=HEX" of --memory: a decimal address and an even number of hexadecimal digits.
bool ParseMemoryPreset(std::string_view text, int &address, std::vector<unsigned char> &bytes);

} // namespace pelmora::sim
