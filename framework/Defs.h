#pragma once

// Command ids, notification codes, message-box types, menu flags, messages and system commands
// of the framework, with the values that Windows gives them, so that one set of names serves
// every toolkit.
namespace pelmora {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// The default button (the one that Enter presses) is the first, unless the type names another.
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr unsigned MF_STRING = 0x0;
inline constexpr unsigned MF_SEPARATOR = 0x800;

inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_CLOSE = 0xF060;

// Notification codes of WM_COMMAND.
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned CBN_SELCHANGE = 1;

inline constexpr int CB_ERR = -1;

// The event type of a device-change notice that says only that devices came or went.
inline constexpr unsigned DBT_DEVNODES_CHANGED = 0x0007;

// Messages that any control is sent the same way.
inline constexpr unsigned EM_SETMODIFY = 0x00B9;

} // namespace pelmora
