/*
 * Reads the record file back as JSON records, one per line, for the history. A line that does not
 * parse costs only itself: its number is kept and reading goes on.
 */
#include "record/RecordFile.h"

#include "serial/ports/PortMap.h"

#include <fstream>

namespace pelmora {

RecordsRead ReadRecords(const std::filesystem::path &file) {
    RecordsRead read;
    std::error_code error;
    // The error_code form throws nothing, so a missing file simply holds no record.
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return read;
    }
    // Refused before it is opened: a FIFO's open would wait for a writer.
    if (error || status.type() != std::filesystem::file_type::regular) {
        read.error = PathText(file) + " is not a regular file";
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.error = PathText(file) + " could not be read";
        return read;
    }
    std::string line;
    // Blank and damaged lines are counted too, so each kept number is the line's place in the
    // file.
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a hand edit on Windows
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        // With no callback and exceptions off, bad text gives a discarded value; valid JSON that
        // is not an object, such as a bare number, is treated as damaged as well.
        RecordJson record = RecordJson::parse(line, nullptr, false);
        if (!record.is_object()) {
            read.damagedLines.push_back(number);
            continue;
        }
        read.records.push_back(std::move(record));
    }
    // Reaching the end sets eof and fail but not bad, so only a real read failure is reported; the
    // records read before it are still returned.
    if (in.bad()) {
        read.error = PathText(file) + " could not be read to its end";
    }
    return read;
}

} // namespace pelmora
