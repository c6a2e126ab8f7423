// Port numbers above the platform's port names: local devices first, then the ports files.
#include "serial/PortMap.h"

#include "serial/PortUrl.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace pelmora {

namespace {

namespace fs = std::filesystem;

// Network ports named by their URL alone during this run, by the number each was given.
std::mutex g_runUrlsMutex;
// Filled only by NumberForUrlOfThisRun and never emptied here, so a URL keeps its number for the
// rest of the process. Every access holds g_runUrlsMutex.
std::map<int, std::string> g_runUrls;

// Returns a copy taken under the lock, so the caller keeps no reference into the map after the
// lock is released.
std::optional<std::string> RunUrl(int n) {
    const std::lock_guard lock(g_runUrlsMutex);
    const auto found = g_runUrls.find(n);
    return found == g_runUrls.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// The URL's one spelling, or nothing when it is no network port.
std::optional<std::string> Canonical(std::string_view url) {
    // The problem text is not used. All that matters is whether the URL parses.
    std::string problem;
    const std::optional<PortUrl> parsed = ParsePortUrl(url, problem);
    return parsed ? std::optional<std::string>(CanonicalPortUrl(*parsed)) : std::nullopt;
}

} // namespace

// Going through u8string gives the path's UTF-8 bytes, whatever the native encoding is.
std::string PathText(const fs::path &path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

PortsFileContents ReadPortsFile(const fs::path &path) {
    PortsFileContents contents{path, {}};
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing ports file is no problem: it yields no entries and no problems. A status error or
    // a file that is not regular is reported as a problem tied to no line.
    if (status.type() == fs::file_type::not_found) {
        return contents;
    }
    if (error || !fs::is_regular_file(status)) {
        contents.parsed.problems.push_back({0, "not a regular file"});
        return contents;
    }
    std::ifstream file(path, std::ios::binary);
    // Reading one byte past the limit tells a file of exactly the limit apart from a longer one.
    std::string text(kMaxPortsFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching end of file sets failbit along with eofbit, so a short file is not an error.
    if (file.bad() || (!file && !file.eof())) {
        contents.parsed.problems.push_back({0, "could not be read"});
        return contents;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    const bool tooLong = text.size() > kMaxPortsFileBytes;
    // Cuts back to the last newline within the bytes read. With a limit of 10 and a newline at
    // index 7, 8 bytes are kept. If there is no newline at all, npos + 1 wraps to 0 and nothing is
    // kept.
    if (tooLong) {
        // Only whole lines count.
        text.resize(text.rfind('\n', kMaxPortsFileBytes) + 1);
    }
    contents.parsed = ParsePortsFile(text);
    if (tooLong) {
        contents.parsed.problems.push_back({0, "longer than " +
                                                   std::to_string(kMaxPortsFileBytes / 1024) +
                                                   " KiB: the lines after that are left out"});
    }
    return contents;
}

PortMap::PortMap(PortNames names, std::vector<PortsFileContents> files)
    : m_names(std::move(names)), m_files(std::move(files)) {}

PortMap PortMap::FromEnvironment() {
    std::vector<PortsFileContents> files;
    // Files keep the order PortsFilePaths gives. Since EntryOf takes the first match, an earlier
    // file wins a number that is listed twice.
    for (const fs::path &path : PortsFilePaths()) {
        files.push_back(ReadPortsFile(path));
    }
    return PortMap(PortNames::FromEnvironment(), std::move(files));
}

const PortsFileEntry *PortMap::EntryOf(int n) const {
    for (const PortsFileContents &file : m_files) {
        for (const PortsFileEntry &entry : file.parsed.entries) {
            if (entry.number == n) {
                return &entry;
            }
        }
    }
    return nullptr;
}

bool PortMap::IsPresent(int n) const {
    // A number counts as present when it is a local device, a ports file entry or a URL of this
    // run.
    return m_names.IsPresent(n) || EntryOf(n) != nullptr || RunUrl(n);
}

std::optional<std::string> PortMap::Url(int n) const {
    if (std::optional<std::string> url = RunUrl(n)) {
        return url;
    }
    const PortsFileEntry *entry = EntryOf(n);
    // A URL of this run comes before anything else. A ports file entry gives way to a local device
    // with the same number.
    if (entry == nullptr || m_names.IsPresent(n)) {
        return std::nullopt;
    }
    return entry->url;
}

std::string PortMap::Address(int n) const {
    std::optional<std::string> url = Url(n);
    // The result is what CComPort opens: the URL when one applies, otherwise the platform's device
    // path for n.
    return url ? std::move(*url) : m_names.DevicePath(n);
}

std::string PortMap::Description(int n) const {
    if (RunUrl(n)) {
        return {};
    }
    const PortsFileEntry *entry = EntryOf(n);
    if (entry == nullptr || m_names.IsPresent(n)) {
        return m_names.Description(n);
    }
    return entry->description;
}

std::optional<int> PortMap::NumberForAddress(const std::string &text) const {
    if (!HasUrlForm(text)) {
        // The path of an absent device whose number a ports file has given a URL must not
        // open that URL.
        const std::optional<int> n = m_names.NumberForPath(text);
        // Refuses the path when its number would resolve to a URL, so the caller never gets a
        // number that opens something other than the path.
        return n && !Url(*n) ? n : std::nullopt;
    }
    const std::optional<std::string> wanted = Canonical(text);
    if (!wanted) {
        return std::nullopt;
    }
    // Compares canonical spellings, so any spelling of the same URL matches. The lowest matching
    // number wins.
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::optional<std::string> url = Url(n);
        if (url && Canonical(*url) == wanted) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<int> PortMap::NumberForUrlOfThisRun(const std::string &url) const {
    // A known address keeps its number, and text that is not a network URL gets none. Only a new
    // URL goes on to take a number.
    if (const std::optional<int> known = NumberForAddress(url); known || !Canonical(url)) {
        return known;
    }
    // Run URLs take the highest free numbers. The emplace fails if another thread took n after the
    // IsPresent check, and the scan then moves on. IsPresent cannot run under the lock, because
    // RunUrl takes the same mutex.
    for (int n = kLastPortNumber; n >= kFirstPortNumber; --n) {
        if (!IsPresent(n)) { // neither a local device nor a ports file entry nor a URL of the run
            const std::lock_guard lock(g_runUrlsMutex);
            if (g_runUrls.emplace(n, url).second) {
                return n;
            }
        }
    }
    return std::nullopt;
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
    // stable_sort keeps the file order among entries that share a number.
    std::stable_sort(shadowed.begin(), shadowed.end(),
                     [](const auto &a, const auto &b) { return a.entry.number < b.entry.number; });
    return shadowed;
}

} // namespace pelmora
