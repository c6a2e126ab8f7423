// The ports file's format, without the file itself: what each line says, or why it is skipped.
#include "serial/ports/PortsFile.h"

#include "serial/network/PortUrl.h"
#include "serial/ports/PortNames.h"
#include "serial/ports/UsbPortForm.h"
#include "text/OutsideText.h"

#include <algorithm>
#include <map>

namespace pelmora {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The next blank-separated field of rest, taken off its front.
std::string_view TakeField(std::string_view &rest) {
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
    return HasUsbForm(field) || field.starts_with('/') || field.starts_with("\\\\.\\");
}

bool DeviceFieldIsWellMade(std::string_view field, std::string &problem) {
    if (HasUsbForm(field)) {
        return ParseUsbPortForm(field, problem).has_value();
    }
    // A path that climbs out of where it seems to be could leave the device folder unseen.
    std::string_view rest = field;
    while (!rest.empty()) {
        const auto end = std::min(rest.find_first_of("/\\"), rest.size());
        if (rest.substr(0, end) == "..") {
            problem = QuotedForPeople(field) + " climbs out of its folder with '..'";
            return false;
        }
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
    std::map<int, int> lineOfNumber;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (rest.ends_with('\r')) {
            rest.remove_suffix(1);
        }
        const std::size_t lineBytes = rest.size();
        const std::string_view name = TakeField(rest);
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
        if (isDevice ? !DeviceFieldIsWellMade(url, problem) : !parsedUrl) {
            parsed.problems.push_back({lineNumber, std::move(problem)});
            continue;
        }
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

} // namespace pelmora
