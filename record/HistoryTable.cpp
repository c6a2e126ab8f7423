/*
 * Turns stored reset records into text for people. ErasedText reads a record's lines_sent array to
 * say what the reset erased, RecordIsOf matches a record against the port or serial the user
 * typed, and HistoryTable lays the records out as padded columns. All three read a record loosely:
 * a missing or wrongly typed member gives "-", false or "nothing" instead of an error.
 */
#include "record/HistoryTable.h"

#include "instrument/ResetLines.h"
#include "text/AsciiText.h"
#include "text/OutsideText.h"
#include "text/TraceText.h"

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

namespace lines = reset_lines;

// A member as text; "-" when a record (a hand-edited one) has none, or no text there.
std::string Member(const RecordJson &record, const char *name) {
    // A member that is present but is a number, null or an empty string also gives "-".
    const auto found = record.find(name);
    if (found == record.end() || !found->is_string() ||
        found->get_ref<const std::string &>().empty()) {
        return "-";
    }
    return found->get<std::string>();
}

// True when lines_sent holds this line; a missing or non-array lines_sent gives false.
bool Sent(const RecordJson &record, const char *line) {
    const auto sent = record.find("lines_sent");
    if (sent == record.end() || !sent->is_array()) {
        return false;
    }
    // MakeResetRecord stores each sent line through EscapeForTrace, so the line is escaped the
    // same way before it is compared.
    const std::string escaped = EscapeForTrace(line);
    return std::find(sent->begin(), sent->end(), escaped) != sent->end();
}

} // namespace

std::string ErasedText(const RecordJson &record) {
    std::string text;
    const auto add = [&text](const std::string &what) {
        // The first item goes in alone and each later one after ", ".
        text += text.empty() ? what : ", " + what;
    };
    if (Sent(record, lines::kGeneralReset)) {
        add("factory defaults");
    }
    if (Sent(record, lines::kEraseSaved)) {
        add("saved configurations");
    }
    // Counts how many of the calibration lines the record holds; for instance, 2 sent from a list
    // of 4 gives "user calibration (2 of 4 channels)".
    const auto calibration =
        std::count_if(lines::kUserCalibrationReset.begin(), lines::kUserCalibrationReset.end(),
                      [&record](const char *line) { return Sent(record, line); });
    // All of them sent gives the plain words; none sent adds nothing.
    if (calibration == long(lines::kUserCalibrationReset.size())) {
        add("user calibration");
    } else if (calibration > 0) {
        add("user calibration (" + std::to_string(calibration) + " of " +
            std::to_string(lines::kUserCalibrationReset.size()) + " channels)");
    }
    // A record with no reset line in lines_sent gives "nothing".
    return text.empty() ? "nothing" : text;
}

bool RecordIsOf(const RecordJson &record, const std::string &portOrSerial) {
    // An empty query matches no record.
    if (portOrSerial.empty()) {
        return false;
    }
    const auto number = record.find("port_number");
    // Only an integer port_number is compared: with port_number 3, both "3" and "COM3" (compared
    // with EqualIgnoringAsciiCase) match.
    if (number != record.end() && number->is_number_integer()) {
        const std::string n = std::to_string(number->get<long long>());
        if (portOrSerial == n || EqualIgnoringAsciiCase(portOrSerial, "COM" + n)) {
            return true;
        }
    }
    // Then an exact, case-sensitive match against the port as named, the device path or URL, or
    // the instrument serial.
    for (const char *name : {"port", "device", "serial"}) {
        if (Member(record, name) == portOrSerial) {
            return true;
        }
    }
    return false;
}

std::string HistoryTable(const std::vector<RecordJson> &records) {
    using Row = std::array<std::string, 5>;
    // The header is a row like the others, so the column widths allow for it.
    std::vector<Row> rows = {{"TIME (UTC)", "PORT", "SERIAL", "ERASED", "OUTCOME"}};
    for (const RecordJson &record : records) {
        // Text from the file is escaped for the terminal; ErasedText is built only from fixed
        // words and numbers, so it is not.
        rows.push_back({EscapeOutsideTextForPeople(Member(record, "time")),
                        EscapeOutsideTextForPeople(Member(record, "port")),
                        EscapeOutsideTextForPeople(Member(record, "serial")), ErasedText(record),
                        EscapeOutsideTextForPeople(Member(record, "outcome"))});
    }
    // Each column's width is its longest cell in bytes over all rows.
    std::array<std::size_t, 5> widths{};
    for (const Row &row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string table;
    for (const Row &row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            table += row[i];
            if (i + 1 < row.size()) {
                // Pads every column but the last to its width plus two spaces, so no line ends in
                // spaces; "PORT" in a column 6 wide gets 4 spaces.
                table += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        table += '\n';
    }
    return table;
}

} // namespace pelmora
