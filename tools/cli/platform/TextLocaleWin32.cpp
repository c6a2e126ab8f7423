/*
 * Reports UTF-8 when the Windows console's output code page is UTF-8.
 */
#include "tools/cli/platform/TextLocale.h"

#include <windows.h>

namespace pelmora::cli {

bool PeopleReadUtf8Here() {
    return ::GetConsoleOutputCP() == CP_UTF8;
}

} // namespace pelmora::cli
