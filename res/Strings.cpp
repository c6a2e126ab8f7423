// The string table of the program.
#include "res/Strings.h"
#include "res/resource.h"

namespace pelmora {

const char *LoadResourceString(int id) {
    switch (id) {
    case IDS_ABOUTBOX:
        return IDS_ABOUTBOX_TEXT;
    case IDS_RESET_HISTORY:
        return IDS_RESET_HISTORY_TEXT;
    }
    return "";
}

} // namespace pelmora
