#include "tools/cli/platform/TraceFile.h"

#include <cerrno>
#include <cstring>
#include <io.h>
#include <string_view>
#include <windows.h>

namespace pelmora::cli {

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

} // namespace pelmora::cli
