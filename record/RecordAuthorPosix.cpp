#include "record/RecordAuthor.h"

#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelmora {

std::string RecordUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->pw_name;
    }
    // A user the password database does not know (a container's) is kept by number.
    return std::to_string(::geteuid());
}

std::string RecordHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

} // namespace pelmora
