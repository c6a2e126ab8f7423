#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// One port of a ports file: "COM<n> URL [description]", or "COM<n> DEVICE [description]" for a
// local device that is to have that number.
struct PortsFileEntry {
    int number = 0;
    // rfc2217://HOST:PORT or socket://HOST:PORT, its scheme in lower case; empty for a device.
    std::string url;
    // The rest of the line, tabs as spaces and other control characters dropped.
    std::string description;
    int line = 0;
    // A device path (/dev/serial/by-id/..., \\.\COM5) or a "usb:" form, as written; empty
    // for a URL.
    std::string device;

    // The URL or the device, whichever the line names.
    const std::string &Address() const { return url.empty() ? device : url; }
};

// A line of a ports file that was skipped, and why. Line 0 is about the file as a whole.
struct PortsFileProblem {
    int line = 0;
    std::string reason;
};

struct ParsedPortsFile {
    std::vector<PortsFileEntry> entries;
    std::vector<PortsFileProblem> problems;
};

// A ports file is read no further than this.
inline constexpr std::size_t kMaxPortsFileBytes = std::size_t{256} * 1024;
// A longer line of a ports file, unless a comment, is a problem and is skipped.
inline constexpr std::size_t kMaxPortsFileLineBytes = 4096;

// Reads the text of a ports file: one "COM<n> URL|DEVICE [description]" a line, blank lines and
// lines that begin with '#' skipped. A malformed or too long line, or a second line for a number,
// is a problem and is skipped; the lines around it still count.
ParsedPortsFile ParsePortsFile(std::string_view text);

// A ports file with what it says.
struct PortsFileContents {
    std::filesystem::path path;
    ParsedPortsFile parsed;
};

// Whether a ports file that does not exist is worth a word: the user's and the machine's files
// are optional, the one that PELMORA_PORTS_FILE names is not.
enum class MissingPortsFile { Silent, Reported };

// Reads one ports file; a file that cannot be read, is missing when that is Reported, or is too
// long gets a problem on line 0 that says it is about the ports file.
PortsFileContents ReadPortsFile(const std::filesystem::path &path,
                                MissingPortsFile missing = MissingPortsFile::Silent);

} // namespace pelmora
