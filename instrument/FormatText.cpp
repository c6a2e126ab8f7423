#include "instrument/FormatText.h"

#include <cstdio>

namespace pelmora {

std::string FormatText(const char *format, ...) {
    va_list values;
    va_start(values, format);
    std::string text = FormatTextV(format, values);
    va_end(values);
    return text;
}

std::string FormatTextV(const char *format, va_list values) {
    // The first pass measures, the second writes; each needs its own copy of the values.
    va_list measure;
    va_copy(measure, values);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, values);
    return text;
}

} // namespace pelmora
