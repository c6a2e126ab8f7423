/*
 * Checks that HexByteValue reads hex from at most the first two characters, stopping at the first
 * non-digit: "80FF" gives 128, "1G" gives 1.
 */
#include "instrument/MemoryAccess.h"

#include <gtest/gtest.h>

namespace {

TEST(HexByteValue, ReadsTheFirstTwoCharactersAsStrtolDoes) {
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"7F", 127}, {"ff", 255}, {"00", 0},     {"1G", 1}, {"G1", 0}, {" 5", 5},
        {"-1", -1},  {"+A", 10},  {"80FF", 128}, {"F", 15}, {"", 0},   {"0x", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pelmora::HexByteValue(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
