/*
 * Names the user and the machine on Windows by asking the system in wide characters and converting
 * the answer to UTF-8 with PathText; a failed call gives empty text.
 */
#include "record/RecordAuthor.h"

#include "serial/ports/PortMap.h"

#include <windows.h>

namespace pelmora {

std::string RecordUserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!::GetUserNameW(name, &size)) {
        return {};
    }
    return PathText(std::filesystem::path(name)); // UTF-8, whatever the name's letters
}

std::string RecordHostName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    return PathText(std::filesystem::path(name));
}

} // namespace pelmora
