#pragma once

#include "serial/ports/PortNames.h"

namespace pelmora::cli {

// Says on standard error that no serial port was found, and why when PELMORA_DEVICE_DIR names a
// folder that is not there: list, scan and auto say it alike.
void ReportNoPorts(const PortNames &names);

} // namespace pelmora::cli
