// The record file on Windows: under the user's local application data, appended with one write
// under a lock.
#include "record/RecordFile.h"

#include "serial/local/SystemErrorsWin32.h"
#include "serial/ports/PortMap.h"

#include <windows.h>

#include <cstdlib>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// "<path>: <the system's text for the error>".
std::string Failure(const fs::path &file, DWORD error) {
    return OpenErrorFromWin32(error, PathText(file)).detail;
}

// Closes the handle when it goes, on every path.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
    }
};

} // namespace

std::optional<fs::path> RecordFilePath() {
    if (const wchar_t *only = ::_wgetenv(L"PELMORA_RECORD_FILE")) {
        if (*only == L'\0') {
            return std::nullopt;
        }
        return fs::path(only);
    }
    return DefaultRecordFilePath();
}

fs::path DefaultRecordFilePath() {
    const wchar_t *local = ::_wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || !fs::path(local).is_absolute()) {
        return {};
    }
    return fs::path(local) / L"Pelmora" / L"resets.jsonl";
}

std::optional<std::string> AppendRecordLine(const fs::path &file, const std::string &line) {
    if (file.empty()) {
        return "no place for it is known (LOCALAPPDATA is not set)";
    }
    // Folders made here inherit the user's own permissions from the profile above them.
    std::error_code made;
    fs::create_directories(file.parent_path(), made);
    if (made) {
        return PathText(file.parent_path()) + ": " + made.message();
    }
    // A folder in its place would only be "access denied" to the open.
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return PathText(file) + " is not a regular file";
    }
    const FileHandle opened{::CreateFileW(file.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (opened.handle == INVALID_HANDLE_VALUE) {
        return Failure(file, ::GetLastError());
    }
    if (::GetFileType(opened.handle) != FILE_TYPE_DISK) {
        return PathText(file) + " is not a regular file";
    }
    // One Pelmora at a time looks at the file's end and appends.
    OVERLAPPED whole{};
    if (!::LockFileEx(opened.handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        return Failure(file, ::GetLastError());
    }
    std::string bytes = line;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(opened.handle, &size) && size.QuadPart > 0) {
        OVERLAPPED at{};
        const ULONGLONG lastByte = ULONGLONG(size.QuadPart) - 1;
        at.Offset = DWORD(lastByte);
        at.OffsetHigh = DWORD(lastByte >> 32);
        char last = '\n';
        DWORD read = 0;
        if (::ReadFile(opened.handle, &last, 1, &read, &at) && read == 1 && last != '\n') {
            bytes.insert(bytes.begin(), '\n'); // ends a line that a failed write left unfinished
        }
    }
    DWORD written = 0;
    const bool ok =
        ::WriteFile(opened.handle, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
        written == bytes.size() && ::FlushFileBuffers(opened.handle);
    const DWORD error = ::GetLastError();
    ::UnlockFileEx(opened.handle, 0, MAXDWORD, MAXDWORD, &whole);
    if (!ok) {
        return Failure(file, written != bytes.size() && error == 0 ? ERROR_DISK_FULL : error);
    }
    return std::nullopt;
}

} // namespace pelmora
