#pragma once

#include <string>

namespace pelmora::cli {

// The values that mem read prints: the number, then its bits in hexadecimal.
std::string DescribeFloat(float value);        // "1 (0x3F800000)"
std::string DescribeShort(short value);        // "-2 (0xFFFE)"
std::string DescribeByte(unsigned char value); // "255 (0xFF)"
// A 2-byte value written as the user gave it (-32768 to 65535) and its bits: "65535 (0xFFFF)".
std::string DescribeWrittenShort(int given);

// A value's bytes as they lie in the instrument's memory (least significant first), two
// hexadecimal digits each: 1.5f is "0000C03F".
std::string MemoryBytesHex(float value);
std::string MemoryBytesHex(short value);
std::string MemoryBytesHex(unsigned char value);

// Sixteen bytes a line: the decimal address of the first, the bytes in hexadecimal, and the
// printable ones as text.
std::string HexDump(int address, const unsigned char *bytes, int length);

} // namespace pelmora::cli
