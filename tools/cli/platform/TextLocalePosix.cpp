#include "tools/cli/platform/TextLocale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace pelmora::cli {

bool PeopleReadUtf8Here() {
    // Asked of the environment's locale, then back to the C locale that the rest of the
    // program reads bytes in.
    const char *set = std::setlocale(LC_CTYPE, "");
    const bool utf8 = set != nullptr && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

} // namespace pelmora::cli
