#pragma once

// The Windows API for the framework's Win32 files. The framework's constants (IDOK, MB_OK, ...)
// are declared before windows.h makes macros of the same names and values, and the macros
// that would rename the framework's own members (LoadIcon to LoadIconA, ...) are dropped: the
// files call the functions by their full names, the wide (W) ones for every text shown.
#include "framework/Defs.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>
#include <dbt.h>

#undef AppendMenu
#undef GetWindowText
#undef LoadIcon
#undef SendMessage
#undef SetWindowText

namespace pelmora {

// The framework's handles are the system's.
inline ::HWND ToWin(HWND hWnd) {
    return reinterpret_cast<::HWND>(hWnd);
}
inline HWND FromWin(::HWND hWnd) {
    return reinterpret_cast<HWND>(hWnd);
}
inline ::HMENU ToWin(HMENU hMenu) {
    return reinterpret_cast<::HMENU>(hMenu);
}
inline HMENU FromWin(::HMENU hMenu) {
    return reinterpret_cast<HMENU>(hMenu);
}
inline ::HICON ToWin(HICON hIcon) {
    return reinterpret_cast<::HICON>(hIcon);
}
inline HICON FromWin(::HICON hIcon) {
    return reinterpret_cast<HICON>(hIcon);
}

} // namespace pelmora
