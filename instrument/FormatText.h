#pragma once

#include <cstdarg>
#include <string>

// Lets the compiler check a printf-style format against its values.
#if defined(__GNUC__) || defined(__clang__)
#define PELMORA_PRINTF_FORMAT(formatIndex, firstValueIndex)                                        \
    __attribute__((format(printf, formatIndex, firstValueIndex)))
#else
#define PELMORA_PRINTF_FORMAT(formatIndex, firstValueIndex)
#endif

namespace pelmora {

// The text that printf would print for the format and its values; empty when the format
// can't be rendered. The format must come from the program, never from outside text.
std::string FormatText(const char *format, ...) PELMORA_PRINTF_FORMAT(1, 2);
std::string FormatTextV(const char *format, va_list values) PELMORA_PRINTF_FORMAT(1, 0);

} // namespace pelmora
