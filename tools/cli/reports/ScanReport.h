#pragma once

#include "tools/cli/commands/PortScan.h"
#include "tools/cli/reports/JsonOutput.h"

#include <string>

namespace pelmora::cli {

// What a scan says about one port, after "COM<n>" and its device: "38400 baud: <identity>"
// for an accepted instrument; otherwise why none was found there: what was heard at each
// rate, why the port could not be opened, or that it was not asked: the console, or a number
// claimed twice.
std::string DescribeScan(const PortScan &scan);

// One line for a person: "COM<n>", a tab, the device path, a tab, DescribeScan.
std::string ScanLine(const PortScan &scan);

// The port as identify --json shows it ("port", "device", "description", "rate", "identity",
// "heard", "error" when it could not be opened), and its "outcome".
Json ScanJson(const PortScan &scan);

} // namespace pelmora::cli
