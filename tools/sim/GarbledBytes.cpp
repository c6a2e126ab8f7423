/*
 * Garbles bytes the way a terminal at the wrong rate would receive them.
 */
#include "tools/sim/GarbledBytes.h"

namespace pelmora::sim {

std::string GarbleAtWrongRate(std::string_view bytes) {
    std::string out(bytes);
    for (char &c : out)
        c = static_cast<char>((static_cast<unsigned char>(c) ^ 0x55) | 0x80);
    return out;
}

} // namespace pelmora::sim
