#include "tools/cli/platform/Terminal.h"

#include "tools/cli/platform/ConsoleInterruptWin32.h"

#include <cerrno>
#include <cstring>
#include <io.h>
#include <string_view>
#include <windows.h>

namespace pelmora::cli {

// A port is a handle of its own on Windows, never one of the standard streams' slots, and a
// write to a closed standard stream fails by itself.
void HoldStandardStreams() {}

bool CloseStandardStream(std::FILE *stream) {
    return ::_close(::_fileno(stream)) == 0;
}

namespace {

// How long a console read that came back empty waits for the control handler, which Windows
// starts on a thread of its own after it has ended the read.
constexpr unsigned long kInterruptNoticeMs = 250;

bool InterruptedOnConsole() {
    return InputIsTerminal() && ConsoleInterruptCame(kInterruptNoticeMs);
}

} // namespace

bool InputIsTerminal() {
    // Only a console has a console mode: a pipe, a file or NUL (which _isatty calls a
    // character device, hence a terminal) have none.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

InputLine ReadInputLine(std::string &line) {
    // Byte by byte from the handle, with no buffer of its own, as on Linux.
    line.clear();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        char c = 0;
        DWORD n = 0;
        if (!::ReadFile(input, &c, 1, &n, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                return InputLine::EndOfInput;
            }
            // A console read that Ctrl-C or Ctrl-Break cut short.
            return error == ERROR_OPERATION_ABORTED || InterruptedOnConsole()
                       ? InputLine::Interrupted
                       : InputLine::ReadError;
        }
        // Ctrl-C also ends a console read with no byte and no error, as the end of the input
        // does.
        if (n == 0) {
            return InterruptedOnConsole() ? InputLine::Interrupted : InputLine::EndOfInput;
        }
        if (c == '\x1a') {
            return InputLine::EndOfInput;
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return InputLine::Line;
        }
        line += c;
    }
}

bool PeopleReadUtf8Here() {
    return ::GetConsoleOutputCP() == CP_UTF8;
}

namespace {

// A reserved device name (COM1, NUL, CON, LPT1) and a path in the device namespace are
// devices: Windows makes their full path "\\.\NAME". Opening a serial port even to see what
// it is may already change its lines.
bool NamesADevice(const std::string &path) {
    char full[MAX_PATH];
    const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full &&
           std::string_view(full, length).starts_with("\\\\.\\");
}

} // namespace

std::FILE *OpenTraceFile(const std::string &path, std::string &problem) {
    if (NamesADevice(path)) {
        problem = "it names a device, not a file";
        return nullptr;
    }
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "it is a folder";
        return nullptr;
    }
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        problem = std::strerror(errno);
        return nullptr;
    }
    // A pipe, or a device that a name did not show, is no file for a trace.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        problem = "it is a device or a pipe, not a file";
        return nullptr;
    }
    return file;
}

// A Windows console on a COM port (Emergency Management Services) is not looked for: the
// port is then held by the system, and opening it fails as for any port in use.
bool IsSystemConsolePort(const PortNames & /*names*/, int /*n*/) {
    return false;
}

const PortWords kPortWords{
    R"(the device path \\.\COM<n>)",
    false,
    "The ports are those that Windows knows by a COM name, as Device Manager shows them under "
    "\"Ports (COM & LPT)\". A port that another program has open can't be used.",
    R"(%APPDATA%\Pelmora\ports, then %ProgramData%\Pelmora\ports)",
};

} // namespace pelmora::cli
