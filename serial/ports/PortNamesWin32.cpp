// Port names on Windows: COM<n> is the device "\\.\COM<n>", present when the name exists in
// the system's device namespace, described by its device's friendly name.
#include "serial/ports/PortNames.h"

#include "text/OutsideText.h"

#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pelmora {

namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// The kernel device behind a DOS name, e.g. "\Device\Serial0"; empty when there is none.
std::string KernelDeviceName(const std::string &dosName) {
    char target[260] = {};
    if (::QueryDosDeviceA(dosName.c_str(), target, 255) == 0) {
        return {};
    }
    return target;
}

// The friendly name of the device of class Ports whose PortName is `portName`, e.g.
// "USB Serial Port (COM5)"; empty when none says so.
std::string FriendlyName(const std::string &portName) {
    HDEVINFO devices =
        ::SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string friendly;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; friendly.empty() && ::SetupDiEnumDeviceInfo(devices, i, &info); ++i) {
        HKEY key = ::SetupDiOpenDevRegKey(devices, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        char name[64] = {};
        DWORD size = sizeof name - 1;
        DWORD type = 0;
        const bool named =
            ::RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE *>(name),
                               &size) == ERROR_SUCCESS &&
            type == REG_SZ && portName == name;
        ::RegCloseKey(key);
        if (!named) {
            continue;
        }
        // The wide call: a localised name ("Périphérique série USB (COM5)") in UTF-8, whatever
        // the system's ANSI code page.
        wchar_t text[256] = {};
        if (::SetupDiGetDeviceRegistryPropertyW(devices, &info, SPDRP_FRIENDLYNAME, nullptr,
                                                reinterpret_cast<BYTE *>(text),
                                                sizeof text - sizeof text[0], nullptr)) {
            char utf8[768] = {};
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
            friendly = SanitiseText(utf8);
        }
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return friendly;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

PortNames::PortNames(PortNameRoots roots) : m_roots(std::move(roots)) {}

PortNames PortNames::FromEnvironment() {
    return PortNames(PortNameRoots{});
}

std::string PortNames::DevicePath(int n) const {
    return IsPortNumber(n) ? std::string(kDevicePrefix) + PortName(n) : std::string();
}

bool PortNames::IsPresent(int n) const {
    return IsPortNumber(n) && !KernelDeviceName(PortName(n)).empty();
}

std::string PortNames::Description(int n) const {
    if (!IsPortNumber(n)) {
        return {};
    }
    std::string friendly = FriendlyName(PortName(n));
    return friendly.empty() ? SanitiseText(KernelDeviceName(PortName(n))) : friendly;
}

std::optional<int> PortNames::NumberForPath(const std::string &path) const {
    std::string_view name(path);
    if (name.starts_with(kDevicePrefix)) {
        name.remove_prefix(kDevicePrefix.size());
    }
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (EqualIgnoringCase(name, PortName(n))) {
            return n;
        }
    }
    return std::nullopt;
}

std::string PortNames::WatchedDirectory() const {
    return {}; // Windows announces device changes to windows itself
}

} // namespace pelmora
