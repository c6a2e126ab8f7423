#pragma once

#include <string>
#include <string_view>

namespace pelmora::sim {

// What a terminal running at another rate than the instrument makes of the instrument's
// bytes: as many bytes, none of them printable and none a line ending.
std::string GarbleAtWrongRate(std::string_view bytes);

} // namespace pelmora::sim
