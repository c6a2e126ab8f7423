#pragma once

#include "serial/ports/PortNames.h"
#include "serial/ports/PortsFile.h"
#include "serial/ports/RunUrls.h"
#include "serial/ports/UsbPortForm.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// A path as the user's text: UTF-8 on every platform.
std::string PathText(const std::filesystem::path &path);

// A ports file entry that names a number a local device has; the device keeps the number.
struct ShadowedEntry {
    std::filesystem::path file;
    PortsFileEntry entry;
};

// What a port number stands for: a local device by the rules of PortNames, or else the URL that
// a ports file gives it, or a URL named during the run whose table of URLs the map is given.
// Above the platform's port names, the same on every platform. The files are read when the map is
// made; whether a local device is present is looked at afresh on every question. Nothing is
// opened or connected to.
class PortMap {
public:
    // `runUrls`, when given, is the run's and outlives the map.
    PortMap(PortNames names, std::vector<PortsFileContents> files, RunUrls *runUrls = nullptr);
    // This machine's port names and ports files.
    static PortMap FromEnvironment(RunUrls *runUrls = nullptr);

    // True when n's local device is present, or a ports file names n.
    bool IsPresent(int n) const;
    // The URL of n when a ports file names it and no local device has it.
    std::optional<std::string> Url(int n) const;
    // What an open of port n opens: the URL, or the device path (also of an absent device);
    // empty when n is out of range.
    std::string Address(int n) const;
    // The local device's description, or the ports file's for a URL.
    std::string Description(int n) const;
    // The USB device behind n's local device; nothing for a URL.
    std::optional<UsbIdentity> Usb(int n) const;
    // The present ports with a USB device behind them, in number order.
    std::vector<UsbPort> UsbPorts() const;
    // The port number that a device path or a ports file's URL stands for, if any. A URL whose
    // number a local device has stands for none; nor does the path of an absent device whose
    // number a ports file's URL has.
    std::optional<int> NumberForAddress(const std::string &text) const;
    // The port number of a network port named by its URL alone, as on a command line: the
    // number a ports file gives it, else one given to it in the run's table (the highest that
    // no local device and no ports file has), which it keeps even if a local device takes that
    // number later, in every map of the run. Nothing when the text is no valid URL, no number is
    // free, or the map has no run's table.
    std::optional<int> NumberForUrlOfThisRun(const std::string &url);

    // Entries whose number a present local device has, in number order.
    std::vector<ShadowedEntry> Shadowed() const;
    // The ports file entry that names n while n's local device is present: the number is claimed
    // twice, and a command that names it must not pick one of the two.
    std::optional<ShadowedEntry> ClaimedTwice(int n) const;
    // "COM<n> is claimed twice: by the local device PATH and by line L of FILE (URL)"; empty
    // when n is not claimed twice.
    std::string ClaimedTwiceText(int n) const;
    const std::vector<PortsFileContents> &Files() const { return m_files; }
    const PortNames &Names() const { return m_names; }

private:
    // The entry that wins for n, whether or not a local device shadows it; `file` is set to
    // its file's path when given.
    const PortsFileEntry *EntryOf(int n, const std::filesystem::path **file = nullptr) const;
    std::optional<std::string> RunUrl(int n) const;

    PortNames m_names;
    std::vector<PortsFileContents> m_files;
    RunUrls *m_runUrls;
};

} // namespace pelmora
