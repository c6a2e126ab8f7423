// Port numbers above the platform's port names: local devices first, then the ports files.
#include "serial/ports/PortMap.h"

#include "serial/network/PortUrl.h"
#include "serial/ports/PortsFilePaths.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

namespace pelmora {

namespace {

namespace fs = std::filesystem;

// The URL's one spelling, or nothing when it is no network port.
std::optional<std::string> Canonical(std::string_view url) {
    std::string problem;
    const std::optional<PortUrl> parsed = ParsePortUrl(url, problem);
    return parsed ? std::optional<std::string>(CanonicalPortUrl(*parsed)) : std::nullopt;
}

} // namespace

std::string PathText(const fs::path &path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

PortMap::PortMap(PortNames names, std::vector<PortsFileContents> files, RunUrls *runUrls)
    : m_names(std::move(names)), m_files(std::move(files)), m_runUrls(runUrls) {
    // Only device nodes may be given a number: a ports file is no way to open any other file.
    for (PortsFileContents &file : m_files) {
        std::vector<PortsFileEntry> &entries = file.parsed.entries;
        std::vector<PortsFileProblem> &problems = file.parsed.problems;
        const auto outside = [&](const PortsFileEntry &entry) {
            if (entry.device.empty() || HasUsbForm(entry.device)) {
                return false;
            }
            const std::optional<std::string> why = m_names.WhyOutsideTheDevices(entry.device);
            if (why) {
                problems.push_back({entry.line, *why});
            }
            return why.has_value();
        };
        entries.erase(std::remove_if(entries.begin(), entries.end(), outside), entries.end());
        std::stable_sort(problems.begin(), problems.end(),
                         [](const auto &a, const auto &b) { return a.line < b.line; });
    }
}

PortMap PortMap::FromEnvironment(RunUrls *runUrls) {
    std::vector<PortsFileContents> files;
    const MissingPortsFile missing =
        NamedPortsFile() ? MissingPortsFile::Reported : MissingPortsFile::Silent;
    for (const fs::path &path : PortsFilePaths()) {
        files.push_back(ReadPortsFile(path, missing));
    }
    return PortMap(PortNames::FromEnvironment(), std::move(files), runUrls);
}

std::optional<std::string> PortMap::RunUrl(int n) const {
    return m_runUrls != nullptr ? m_runUrls->Url(n) : std::nullopt;
}

const PortsFileEntry *PortMap::EntryOf(int n, const fs::path **file) const {
    for (const PortsFileContents &contents : m_files) {
        for (const PortsFileEntry &entry : contents.parsed.entries) {
            if (entry.number == n) {
                if (file != nullptr) {
                    *file = &contents.path;
                }
                return &entry;
            }
        }
    }
    return nullptr;
}

std::vector<PortMap::DeviceLine> PortMap::DeviceLines() const {
    std::vector<DeviceLine> lines;
    std::optional<std::vector<UsbPort>> usbPorts; // by the devices' own numbers, read once
    for (const PortsFileContents &file : m_files) {
        for (const PortsFileEntry &entry : file.parsed.entries) {
            if (entry.device.empty()) {
                continue;
            }
            DeviceLine line;
            line.entry = &entry;
            line.file = &file.path;
            line.wins = EntryOf(entry.number) == &entry;
            if (HasUsbForm(entry.device)) {
                if (!usbPorts) {
                    usbPorts.emplace();
                    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
                        if (std::optional<UsbIdentity> usb = m_names.Usb(n)) {
                            usbPorts->push_back({n, std::move(*usb)});
                        }
                    }
                }
                const UsbPortChoice choice = ChooseUsbPort(entry.device, *usbPorts);
                line.number = choice.number;
                line.address = choice.number ? m_names.DevicePath(*choice.number) : "";
                line.problem = choice.problem;
            } else if (std::optional<std::string> why = m_names.WhyNotAPortNow(entry.device)) {
                line.problem = std::move(*why);
            } else {
                line.address = entry.device;
                line.number = m_names.NumberForPath(entry.device);
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool PortMap::OwnDevicePresent(int n, const std::vector<DeviceLine> &lines) const {
    return m_names.IsPresent(n) &&
           std::none_of(lines.begin(), lines.end(), [n](const DeviceLine &line) {
               return line.wins && !line.address.empty() && line.number == n &&
                      line.entry->number != n;
           });
}

const PortMap::DeviceLine *PortMap::LineFor(int n, const std::vector<DeviceLine> &lines) {
    const auto found = std::find_if(lines.begin(), lines.end(), [n](const DeviceLine &line) {
        return line.wins && line.entry->number == n;
    });
    return found == lines.end() ? nullptr : &*found;
}

bool PortMap::IsPresent(int n) const {
    if (RunUrl(n)) {
        return true;
    }
    const std::vector<DeviceLine> lines = DeviceLines();
    if (OwnDevicePresent(n, lines)) {
        return true;
    }
    const PortsFileEntry *entry = EntryOf(n);
    if (entry == nullptr || entry->device.empty()) {
        return entry != nullptr;
    }
    const DeviceLine *line = LineFor(n, lines);
    return line != nullptr && !line->address.empty();
}

std::optional<std::string> PortMap::Url(int n) const {
    if (std::optional<std::string> url = RunUrl(n)) {
        return url;
    }
    const PortsFileEntry *entry = EntryOf(n);
    if (entry == nullptr || entry->url.empty() || OwnDevicePresent(n, DeviceLines())) {
        return std::nullopt;
    }
    return entry->url;
}

std::string PortMap::Address(int n) const {
    if (std::optional<std::string> url = Url(n)) {
        return std::move(*url);
    }
    const std::vector<DeviceLine> lines = DeviceLines();
    const DeviceLine *line = LineFor(n, lines);
    if (line == nullptr || OwnDevicePresent(n, lines)) {
        return m_names.DevicePath(n);
    }
    return line->address.empty() ? line->entry->device : line->address;
}

std::string PortMap::Description(int n) const {
    if (RunUrl(n)) {
        return {};
    }
    const std::vector<DeviceLine> lines = DeviceLines();
    const PortsFileEntry *entry = EntryOf(n);
    if (entry == nullptr || OwnDevicePresent(n, lines)) {
        return m_names.Description(n);
    }
    const DeviceLine *line = LineFor(n, lines);
    if (line != nullptr && line->number && entry->description.empty()) {
        return m_names.Description(*line->number);
    }
    return entry->description;
}

std::optional<UsbIdentity> PortMap::Usb(int n) const {
    if (Url(n)) {
        return std::nullopt;
    }
    const std::vector<DeviceLine> lines = DeviceLines();
    if (OwnDevicePresent(n, lines)) {
        return m_names.Usb(n);
    }
    const DeviceLine *line = LineFor(n, lines);
    return line != nullptr && line->number && !line->address.empty() ? m_names.Usb(*line->number)
                                                                     : std::nullopt;
}

std::vector<UsbPort> PortMap::UsbPorts() const {
    std::vector<UsbPort> ports;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (std::optional<UsbIdentity> usb = Usb(n)) {
            ports.push_back({n, std::move(*usb)});
        }
    }
    return ports;
}

std::optional<int> PortMap::NumberForAddress(const std::string &text) const {
    if (!HasUrlForm(text)) {
        // A device that a ports file line has given a number has that one, by any name.
        const std::vector<DeviceLine> lines = DeviceLines();
        const std::optional<int> n = m_names.NumberForPath(text);
        for (const DeviceLine &line : lines) {
            if (line.wins && !line.address.empty() &&
                (line.entry->device == text || (n && line.number == n))) {
                return line.entry->number;
            }
        }
        // The path of an absent device whose number a ports file has given a URL must not
        // open that URL.
        return n && !Url(*n) ? n : std::nullopt;
    }
    const std::optional<std::string> wanted = Canonical(text);
    if (!wanted) {
        return std::nullopt;
    }
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::optional<std::string> url = Url(n);
        if (url && Canonical(*url) == wanted) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<int> PortMap::NumberForUrlOfThisRun(const std::string &url) {
    const std::optional<int> known = NumberForAddress(url);
    if (known || !Canonical(url) || m_runUrls == nullptr) {
        return known;
    }
    for (int n = kLastPortNumber; n >= kFirstPortNumber; --n) {
        // Neither a local device nor a ports file entry nor a URL of the run.
        if (!IsPresent(n) && m_runUrls->Give(n, url)) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<ShadowedEntry> PortMap::ClaimedTwice(int n) const {
    const fs::path *file = nullptr;
    const PortsFileEntry *entry = EntryOf(n, &file);
    const std::vector<DeviceLine> lines = DeviceLines();
    const DeviceLine *line = LineFor(n, lines);
    if (entry == nullptr || !OwnDevicePresent(n, lines) || (line != nullptr && line->number == n)) {
        return std::nullopt;
    }
    return ShadowedEntry{*file, *entry};
}

std::optional<ShadowedEntry> PortMap::NumberedBy(int n) const {
    const std::vector<DeviceLine> lines = DeviceLines();
    const DeviceLine *line = LineFor(n, lines);
    if (line == nullptr || line->address.empty() || OwnDevicePresent(n, lines)) {
        return std::nullopt;
    }
    return ShadowedEntry{*line->file, *line->entry};
}

std::string PortMap::DeviceLineProblem(int n) const {
    const std::vector<DeviceLine> lines = DeviceLines();
    const DeviceLine *line = LineFor(n, lines);
    if (line == nullptr || !line->address.empty() || OwnDevicePresent(n, lines)) {
        return {};
    }
    return PortName(n) + " is line " + std::to_string(line->entry->line) + " of " +
           PathText(*line->file) + " (" + line->entry->device +
           "), which reaches no device: " + line->problem;
}

std::string PortMap::ClaimedTwiceText(int n) const {
    const std::optional<ShadowedEntry> claim = ClaimedTwice(n);
    if (!claim) {
        return {};
    }
    return PortName(n) + " is claimed twice: by the local device " + m_names.DevicePath(n) +
           " and by line " + std::to_string(claim->entry.line) + " of " + PathText(claim->file) +
           " (" + claim->entry.Address() + ")";
}

std::vector<ShadowedEntry> PortMap::Shadowed() const {
    const std::vector<DeviceLine> lines = DeviceLines();
    std::vector<ShadowedEntry> shadowed;
    for (const PortsFileContents &file : m_files) {
        for (const PortsFileEntry &entry : file.parsed.entries) {
            // A line that names the device that has its number anyway shadows nothing.
            const bool itsOwnDevice =
                std::any_of(lines.begin(), lines.end(), [&](const DeviceLine &line) {
                    return line.entry == &entry && line.number == entry.number;
                });
            if (OwnDevicePresent(entry.number, lines) && !itsOwnDevice) {
                shadowed.push_back({file.path, entry});
            }
        }
    }
    std::stable_sort(shadowed.begin(), shadowed.end(),
                     [](const auto &a, const auto &b) { return a.entry.number < b.entry.number; });
    return shadowed;
}

} // namespace pelmora
