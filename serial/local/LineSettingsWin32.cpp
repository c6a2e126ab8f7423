#include "serial/local/LineSettingsWin32.h"

namespace pelmora {

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

} // namespace

DCB LineSettingsFrom(const DCB &found, int baudRate) {
    DCB dcb = found;
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = static_cast<DWORD>(baudRate);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    // An inherited DSR sensitivity drops every byte while DSR is low, as on a three-wire cable.
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // An inherited abort on error ends every read and write after a line error until the
    // error is cleared.
    dcb.fAbortOnError = FALSE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    dcb.EofChar = 0;
    return dcb;
}

} // namespace pelmora
