#pragma once

#include <windows.h>

namespace pelmora {

// The line settings that a port is opened with, written over those it was found with. Windows
// keeps a port's DCB from whoever used it last, so every field that could hold back, drop or
// alter a byte is written: 8N1 at the given rate, no flow control of any kind, DTR and RTS
// raised, binary, no parity check, DSR ignored, no null stripping, no error character, no
// abort on a line error, and the usual XON/XOFF characters. The rest (queue limits, the event
// character) stays as found: nothing of this program depends on it.
DCB LineSettingsFrom(const DCB &found, int baudRate);

} // namespace pelmora
