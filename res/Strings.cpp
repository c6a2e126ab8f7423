// The string table of the program.
#include "res/Strings.h"
#include "res/resource.h"

namespace pelmora {

const char *LoadResourceString(int id) {
    return id == IDS_ABOUTBOX ? IDS_ABOUTBOX_TEXT : "";
}

} // namespace pelmora
