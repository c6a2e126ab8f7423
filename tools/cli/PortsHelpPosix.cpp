/*
 * Help text for PORT on Linux: which device names the COM numbers stand for, and how
 * PELMORA_DEVICE_DIR narrows them.
 */
#include "tools/cli/PortsHelp.h"

namespace pelmora::cli {

const char *const kPortsHelp =
    R"(PORT is COM<n> or <n> (1-255), or a device path such as /dev/ttyUSB0.
COM1-32 are /dev/ttyS0-31, COM33-96 /dev/ttyUSB0-63, COM97-160 /dev/ttyACM0-63,
COM161-176 /dev/ttyAMA0-15, COM177-192 /dev/rfcomm0-15. When PELMORA_DEVICE_DIR is set,
only its entries named COM<n> count.
)";

} // namespace pelmora::cli
