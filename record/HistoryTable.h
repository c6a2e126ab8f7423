#pragma once

#include "record/ResetRecord.h"

#include <string>
#include <vector>

namespace pelmora {

// What a reset erased, from the lines it sent: "factory defaults", "saved configurations",
// "user calibration" (with how many of its lines went out when not all did); "nothing".
std::string ErasedText(const RecordJson &record);

// True when the record is of this port (as named, its COM name or number, its device path or
// URL) or of the instrument with this serial number.
bool RecordIsOf(const RecordJson &record, const std::string &portOrSerial);

// The records as a table, one line each in the order given: time, port, instrument serial,
// what was erased, outcome. Text from the file is escaped for a terminal.
std::string HistoryTable(const std::vector<RecordJson> &records);

} // namespace pelmora
