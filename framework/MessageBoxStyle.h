#pragma once

#include "framework/Defs.h"

namespace pelmora {

// The message-box type with its icon: the caller's, or by the buttons when it names none
// (MB_OK the exclamation mark, MB_YESNO the question mark).
constexpr unsigned MessageBoxStyle(unsigned nType) {
    if ((nType & MB_ICONMASK) != 0) {
        return nType;
    }
    return nType | ((nType & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION);
}

} // namespace pelmora
