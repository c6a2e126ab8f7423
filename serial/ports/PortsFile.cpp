// The ports file: what each line says, or why it is skipped; and reading one, within its bounds.
#include "serial/ports/PortsFile.h"

#include "serial/network/PortUrl.h"
#include "serial/ports/PortNames.h"
#include "serial/ports/UsbPortForm.h"
#include "text/OutsideText.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

namespace pelmora {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The next blank-separated field of rest, taken off its front.
std::string_view TakeField(std::string_view &rest) {
    // Only spaces and tabs separate fields; when nothing but blanks is left, rest is emptied so
    // that every later call also yields an empty field.
    const auto begin = rest.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(begin);
    const auto end = std::min(rest.find_first_of(kBlanks), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

// A device path (absolute: "/dev/...", or "\\.\COM5") or a "usb:" form, not a URL.
bool IsDeviceField(std::string_view field) {
    // Any other field is taken as a URL and left to ParsePortUrl to judge.
    return HasUsbForm(field) || field.starts_with('/') || field.starts_with("\\\\.\\");
}

// On false, problem says why; a usb: form is judged wholly by ParseUsbPortForm, a path only for
// ".." segments.
bool DeviceFieldIsWellMade(std::string_view field, std::string &problem) {
    if (HasUsbForm(field)) {
        return ParseUsbPortForm(field, problem).has_value();
    }
    // A path that climbs out of where it seems to be could leave the device folder unseen.
    std::string_view rest = field;
    while (!rest.empty()) {
        // Segments are split at both slash kinds, so "/dev/../etc" and "\\.\..\x" are both caught,
        // while a segment that merely contains "..", such as "a..b", passes.
        const auto end = std::min(rest.find_first_of("/\\"), rest.size());
        if (rest.substr(0, end) == "..") {
            problem = QuotedForPeople(field) + " climbs out of its folder with '..'";
            return false;
        }
        // end + 1 steps over the separator; the clamp stops it running past the end when the last
        // segment has no separator after it.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}

} // namespace

ParsedPortsFile ParsePortsFile(std::string_view text) {
    ParsedPortsFile parsed;
    if (text.starts_with(kUtf8Bom)) {
        text.remove_prefix(kUtf8Bom.size()); // as editors on Windows save UTF-8
    }
    // Each port number maps to the first line that named it, so a later line for the same number
    // can cite that line.
    std::map<int, int> lineOfNumber;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // Every line is counted, blank and comment lines too, so the numbers in problems match
        // what an editor shows.
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, end);
        // The clamp lets a last line without a trailing newline still be taken whole.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (rest.ends_with('\r')) {
            rest.remove_suffix(1);
        }
        // The length is taken before the fields are cut off, so leading blanks count towards the
        // limit.
        const std::size_t lineBytes = rest.size();
        const std::string_view name = TakeField(rest);
        // Blank and comment lines are skipped before the length check, so an overlong comment is
        // never reported.
        if (name.empty() || name.starts_with('#')) {
            continue;
        }
        if (lineBytes > kMaxPortsFileLineBytes) {
            parsed.problems.push_back(
                {lineNumber, "longer than " + std::to_string(kMaxPortsFileLineBytes) + " bytes"});
            continue;
        }
        const std::optional<int> number = PortNumberOfName(name);
        if (!number) {
            parsed.problems.push_back(
                {lineNumber, QuotedForPeople(name) + " is not a port name: use COM1 to COM255"});
            continue;
        }
        const std::string_view url = TakeField(rest);
        if (url.empty()) {
            parsed.problems.push_back(
                {lineNumber, PortName(*number) + " has no URL, device path or usb: form"});
            continue;
        }
        std::string problem;
        const bool isDevice = IsDeviceField(url);
        const std::optional<PortUrl> parsedUrl =
            isDevice ? std::nullopt : ParsePortUrl(url, problem);
        // problem holds the reason from whichever check ran, the URL parser's or the device
        // field's.
        if (isDevice ? !DeviceFieldIsWellMade(url, problem) : !parsedUrl) {
            parsed.problems.push_back({lineNumber, std::move(problem)});
            continue;
        }
        // The number is claimed only once the line has passed every other check, so a malformed
        // line does not block a later good line for that number.
        const auto [first, isNew] = lineOfNumber.emplace(*number, lineNumber);
        if (!isNew) {
            parsed.problems.push_back({lineNumber, PortName(*number) + " is named on line " +
                                                       std::to_string(first->second) + " already"});
            continue;
        }
        // A tab between words of the description is a gap, not a character to drop.
        std::string description(rest);
        std::replace(description.begin(), description.end(), '\t', ' ');
        if (isDevice) {
            parsed.entries.push_back(
                {*number, "", SanitiseText(description), lineNumber, std::string(url)});
            continue;
        }
        // The scheme as this program writes it, the rest as the file does.
        parsed.entries.push_back(
            {*number,
             std::string(SchemeName(parsedUrl->scheme)) + std::string(url.substr(url.find(':'))),
             SanitiseText(description), lineNumber, ""});
    }
    return parsed;
}

PortsFileContents ReadPortsFile(const std::filesystem::path &path, MissingPortsFile missing) {
    namespace fs = std::filesystem;
    PortsFileContents contents{path, {}};
    std::error_code error;
    // The error_code form keeps a failed status from throwing; a missing file is reported only
    // when asked, while anything else that fails or is not a regular file, such as a directory, is
    // refused.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        if (missing == MissingPortsFile::Reported) {
            contents.parsed.problems.push_back(
                {0, "no such file: PELMORA_PORTS_FILE names a ports file that is not there"});
        }
        return contents;
    }
    if (error || !fs::is_regular_file(status)) {
        contents.parsed.problems.push_back({0, "not a regular file, so not read as a ports file"});
        return contents;
    }
    std::ifstream file(path, std::ios::binary);
    // One byte past the limit is requested, so a count above kMaxPortsFileBytes shows the file is
    // too long without reading the rest of it.
    std::string text(kMaxPortsFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read sets failbit along with eofbit, so only a failure without end of file is a read
    // error.
    if (file.bad() || (!file && !file.eof())) {
        contents.parsed.problems.push_back({0, "the ports file could not be read"});
        return contents;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    const bool tooLong = text.size() > kMaxPortsFileBytes;
    int firstLeftOut = 0;
    if (tooLong) {
        text.resize(kMaxPortsFileBytes);
        // The text is cut at the last newline before the limit; if 5000 newlines precede that
        // point, cutLine is 5001, the line the limit splits.
        const std::size_t lastNewline = text.rfind('\n');
        const std::size_t cutStart = lastNewline == std::string::npos ? 0 : lastNewline + 1;
        const std::string_view whole = std::string_view(text).substr(0, cutStart);
        const int cutLine = static_cast<int>(std::count(whole.begin(), whole.end(), '\n')) + 1;
        // A partial tail already over the line limit is kept so that ParsePortsFile reports it as
        // too long, and the note then starts at the line after it.
        if (text.size() - cutStart > kMaxPortsFileLineBytes) {
            // The cut line is too long whole or not: it is named as such, and the rest goes.
            firstLeftOut = cutLine + 1;
        } else {
            // Only whole lines count.
            text.resize(cutStart);
            firstLeftOut = cutLine;
        }
    }
    contents.parsed = ParsePortsFile(text);
    // The note about the cut is added after parsing, so it follows the problems of single lines.
    if (tooLong) {
        contents.parsed.problems.push_back({0, "the ports file is longer than " +
                                                   std::to_string(kMaxPortsFileBytes / 1024) +
                                                   " KiB: line " + std::to_string(firstLeftOut) +
                                                   " and the lines after it are left out"});
    }
    return contents;
}

} // namespace pelmora
