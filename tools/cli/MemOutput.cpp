/*
 * Formats what mem read and mem write print. Each number is followed by its bits in hexadecimal;
 * the file also gives a value's bytes in memory order and a hex dump of a block. All text goes
 * through FormatText with printf-style formats.
 */
#include "tools/cli/MemOutput.h"

#include "instrument/FormatText.h"

#include <bit>
#include <cstdint>

namespace pelmora::cli {

namespace {

constexpr int kDumpBytesPerLine = 16;

} // namespace

std::string DescribeFloat(float value) {
    // %.9g keeps enough significant digits to tell any two floats apart. bit_cast gives the stored
    // IEEE 754 bits.
    return FormatText("%.9g (0x%08X)", static_cast<double>(value),
                      static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
}

std::string DescribeShort(short value) {
    return FormatText("%d (0x%04X)", value,
                      static_cast<unsigned>(static_cast<std::uint16_t>(value)));
}

std::string DescribeWrittenShort(int given) {
    // Takes an int, so 65535 prints as given rather than as -1. The uint16_t cast still yields the
    // same bits, 0xFFFF.
    return FormatText("%d (0x%04X)", given,
                      static_cast<unsigned>(static_cast<std::uint16_t>(given)));
}

std::string DescribeByte(unsigned char value) {
    return FormatText("%u (0x%02X)", static_cast<unsigned>(value), static_cast<unsigned>(value));
}

namespace {

std::string LowBytesFirstHex(std::uint32_t bits, int bytes) {
    std::string hex;
    // Byte i is bits 8i to 8i+7, taken lowest first. The short -2 has the bits 0xFFFE and comes
    // out as "FEFF".
    for (int i = 0; i < bytes; ++i) {
        hex += FormatText("%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xFFu));
    }
    return hex;
}

} // namespace

std::string MemoryBytesHex(float value) {
    return LowBytesFirstHex(std::bit_cast<std::uint32_t>(value), 4);
}

std::string MemoryBytesHex(short value) {
    return LowBytesFirstHex(static_cast<std::uint16_t>(value), 2);
}

std::string MemoryBytesHex(unsigned char value) {
    return LowBytesFirstHex(value, 1);
}

std::string HexDump(int address, const unsigned char *bytes, int length) {
    std::string dump;
    for (int line = 0; line < length; line += kDumpBytesPerLine) {
        // The offset is added as long long, so address plus line cannot overflow int. A width of
        // 11 fits "-2147483648".
        dump += FormatText("%11lld ", static_cast<long long>(address) + line);
        std::string text;
        for (int i = line; i < line + kDumpBytesPerLine; ++i) {
            if (i < length) {
                dump += FormatText(" %02X", static_cast<unsigned>(bytes[i]));
                text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
            } else {
                // Three spaces per missing byte keep the text column aligned. With length 20, the
                // second line holds 4 bytes and 12 pads.
                dump += "   ";
            }
        }
        dump += "  |" + text + "|\n";
    }
    return dump;
}

} // namespace pelmora::cli
