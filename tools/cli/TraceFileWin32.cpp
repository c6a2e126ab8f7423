#include "tools/cli/TraceFile.h"

#include <cerrno>
#include <cstring>
#include <io.h>
#include <windows.h>

namespace pelmora::cli {

std::FILE *OpenTraceFile(const std::string &path, std::string &problem) {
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
    // A device name (CON, NUL, a COM port) or a pipe is no file for a trace.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        problem = "it is a device or a pipe, not a file";
        return nullptr;
    }
    return file;
}

} // namespace pelmora::cli
