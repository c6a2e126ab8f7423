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
    // The parse error text is thrown away; only whether the URL parses matters.
    std::string problem;
    const std::optional<PortUrl> parsed = ParsePortUrl(url, problem);
    // The canonical form lets two spellings of one URL compare equal in NumberForAddress.
    return parsed ? std::optional<std::string>(CanonicalPortUrl(*parsed)) : std::nullopt;
}

} // namespace

std::string PathText(const fs::path &path) {
    const std::u8string text = path.u8string();
    // Copies the UTF-8 code units unchanged into a plain std::string.
    return {text.begin(), text.end()};
}

PortMap::PortMap(PortNames names, std::vector<PortsFileContents> files, RunUrls *runUrls)
    : m_names(std::move(names)), m_files(std::move(files)), m_runUrls(runUrls) {}

PortMap PortMap::FromEnvironment(RunUrls *runUrls) {
    std::vector<PortsFileContents> files;
    // A missing ports file is reported only when NamedPortsFile() yields something; otherwise its
    // absence is silent.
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
    // Files and entries are searched in order, so for a given number the first entry found wins
    // over later ones.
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

bool PortMap::IsPresent(int n) const {
    // A URL given during the run also makes n present.
    return m_names.IsPresent(n) || EntryOf(n) != nullptr || RunUrl(n);
}

std::optional<std::string> PortMap::Url(int n) const {
    // A run URL comes first, ahead of both the local device and the ports file.
    if (std::optional<std::string> url = RunUrl(n)) {
        return url;
    }
    const PortsFileEntry *entry = EntryOf(n);
    // A present local device hides the ports file's URL for the same number.
    if (entry == nullptr || m_names.IsPresent(n)) {
        return std::nullopt;
    }
    return entry->url;
}

std::string PortMap::Address(int n) const {
    std::optional<std::string> url = Url(n);
    // With no URL, this falls back to the device path, which is empty when n is out of range.
    return url ? std::move(*url) : m_names.DevicePath(n);
}

std::string PortMap::Description(int n) const {
    // A run URL has no description.
    if (RunUrl(n)) {
        return {};
    }
    const PortsFileEntry *entry = EntryOf(n);
    if (entry == nullptr || m_names.IsPresent(n)) {
        return m_names.Description(n);
    }
    return entry->description;
}

std::optional<UsbIdentity> PortMap::Usb(int n) const {
    // Any URL for n, including a run URL, means no USB identity.
    return Url(n) ? std::nullopt : m_names.Usb(n);
}

std::vector<UsbPort> PortMap::UsbPorts() const {
    std::vector<UsbPort> ports;
    // Usb is asked for every number, so each device's presence is read afresh.
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (std::optional<UsbIdentity> usb = Usb(n)) {
            ports.push_back({n, std::move(*usb)});
        }
    }
    return ports;
}

std::optional<int> PortMap::NumberForAddress(const std::string &text) const {
    if (!HasUrlForm(text)) {
        // The path of an absent device whose number a ports file has given a URL must not
        // open that URL.
        const std::optional<int> n = m_names.NumberForPath(text);
        // If absent device 5 has a ports file URL for number 5, Url(5) is set and the path yields
        // nothing.
        return n && !Url(*n) ? n : std::nullopt;
    }
    // Text in URL form that does not parse matches no number.
    const std::optional<std::string> wanted = Canonical(text);
    if (!wanted) {
        return std::nullopt;
    }
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::optional<std::string> url = Url(n);
        // Both sides are compared in canonical form.
        if (url && Canonical(*url) == wanted) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<int> PortMap::NumberForUrlOfThisRun(const std::string &url) {
    const std::optional<int> known = NumberForAddress(url);
    // A known number is returned as is. Invalid URL text, or a map without a run table, yields
    // nothing.
    if (known || !Canonical(url) || m_runUrls == nullptr) {
        return known;
    }
    // The search runs downward from kLastPortNumber, so the highest free number is tried first. A
    // number that Give refuses is skipped.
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
    // A number counts as claimed twice only when it has both a ports file entry and a present
    // local device.
    if (entry == nullptr || !m_names.IsPresent(n)) {
        return std::nullopt;
    }
    // EntryOf sets `file` whenever it returns an entry, so this dereference follows that.
    return ShadowedEntry{*file, *entry};
}

std::string PortMap::ClaimedTwiceText(int n) const {
    const std::optional<ShadowedEntry> claim = ClaimedTwice(n);
    if (!claim) {
        return {};
    }
    return PortName(n) + " is claimed twice: by the local device " + m_names.DevicePath(n) +
           " and by line " + std::to_string(claim->entry.line) + " of " + PathText(claim->file) +
           " (" + claim->entry.url + ")";
}

std::vector<ShadowedEntry> PortMap::Shadowed() const {
    std::vector<ShadowedEntry> shadowed;
    for (const PortsFileContents &file : m_files) {
        for (const PortsFileEntry &entry : file.parsed.entries) {
            if (m_names.IsPresent(entry.number)) {
                shadowed.push_back({file.path, entry});
            }
        }
    }
    // The stable sort keeps file order among entries that share a number.
    std::stable_sort(shadowed.begin(), shadowed.end(),
                     [](const auto &a, const auto &b) { return a.entry.number < b.entry.number; });
    return shadowed;
}

} // namespace pelmora
