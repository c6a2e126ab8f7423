/*
 * Turns Win32 error numbers into what the serial code needs: whether an I/O error means the port's
 * device has gone, and which category an open failure falls in, with the system's text.
 */
#include "serial/local/SystemErrorsWin32.h"

namespace pelmora {

namespace {

// ERROR_NO_SUCH_DEVICE, which mingw-w64's headers lack.
constexpr DWORD kErrorNoSuchDevice = 433;

// The system's own sentence for an error, without its line break.
std::string SystemText(DWORD error) {
    // When FormatMessageA finds no text it returns 0, so the string stays empty and the result
    // falls back to "error " and the number.
    char text[256] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         0, text, sizeof text, nullptr);
    std::string result(text, length);
    // Strips trailing line breaks, spaces and full stops so that the sentence can sit inside a
    // longer message.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(error) : result;
}

} // namespace

bool MeansDeviceGone(DWORD error) {
    switch (error) {
    // Access denied means gone here but busy when opening: during I/O it is how a port that closed
    // itself answers.
    case ERROR_ACCESS_DENIED:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_BROKEN_PIPE:
    case ERROR_DEV_NOT_EXIST:
    case kErrorNoSuchDevice:
    case ERROR_IO_DEVICE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

OpenError OpenErrorFromWin32(DWORD error, const std::string &what) {
    OpenErrorKind kind = OpenErrorKind::Other;
    switch (error) {
    // A COM port that another program holds answers an open with access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        kind = OpenErrorKind::Busy;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
        kind = OpenErrorKind::NotFound;
        break;
    default:
        break;
    }
    return {kind, static_cast<int>(error), what + ": " + SystemText(error)};
}

} // namespace pelmora
