#pragma once

#include <array>

// The lines of the reset phase, byte for byte as the instrument has always received them.
namespace pelmora::reset_lines {

inline constexpr const char *kErrorQuery = "ERR?\r\n";
inline constexpr const char *kGeneralReset = "*RST;*RST 1;ERR?;LOCAL\r\n";
inline constexpr const char *kEraseSaved = "*RST 1;ERR?;LOCAL\r\n";
inline constexpr std::array<const char *, 8> kUserCalibrationReset = {
    "LAS:CHAN 1;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 2;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 3;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "LAS:CHAN 4;LAS:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 1;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 2;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 3;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
    "TEC:CHAN 4;TEC:USERCAL:EDIT 1;RESET;ERR?;LOCAL\r\n",
};

} // namespace pelmora::reset_lines
