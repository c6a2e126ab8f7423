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
#include <functional>
#include <iterator>
#include <string_view>

namespace pelmora {

namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

std::string Utf8Text(const wchar_t *text) {
    char utf8[1536] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    return SanitiseText(utf8);
}

// The kernel device behind a DOS name, e.g. "\Device\Serial0"; empty when there is none.
std::string KernelDeviceName(const std::string &dosName) {
    char target[260] = {};
    if (::QueryDosDeviceA(dosName.c_str(), target, 255) == 0) {
        return {};
    }
    return target;
}

// A text property of a device in UTF-8, sanitised; for a list of texts (the hardware IDs) the
// first. The wide call: a localised name ("Périphérique série USB (COM5)") in UTF-8, whatever
// the system's ANSI code page.
std::string DeviceText(HDEVINFO devices, SP_DEVINFO_DATA &info, DWORD property) {
    wchar_t text[256] = {};
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &info, property, nullptr,
                                             reinterpret_cast<BYTE *>(text),
                                             sizeof text - sizeof text[0], nullptr)) {
        return {};
    }
    return Utf8Text(text);
}

// Calls `use` with the device of class Ports whose PortName is `portName`, if one is present.
void WithPortDevice(const std::string &portName,
                    const std::function<void(HDEVINFO, SP_DEVINFO_DATA &)> &use) {
    HDEVINFO devices =
        ::SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return;
    }
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(devices, i, &info); ++i) {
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
        if (named) {
            use(devices, info);
            break;
        }
    }
    ::SetupDiDestroyDeviceInfoList(devices);
}

// The friendly name of the port's device, e.g. "USB Serial Port (COM5)"; empty when none says.
std::string FriendlyName(const std::string &portName) {
    std::string friendly;
    WithPortDevice(portName, [&](HDEVINFO devices, SP_DEVINFO_DATA &info) {
        friendly = DeviceText(devices, info, SPDRP_FRIENDLYNAME);
    });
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

std::optional<UsbIdentity> PortNames::Usb(int n) const {
    if (!IsPresent(n)) {
        return std::nullopt;
    }
    std::optional<UsbIdentity> usb;
    WithPortDevice(PortName(n), [&](HDEVINFO devices, SP_DEVINFO_DATA &info) {
        wchar_t id[512] = {};
        const std::string instanceId =
            ::SetupDiGetDeviceInstanceIdW(devices, &info, id, std::size(id) - 1, nullptr)
                ? Utf8Text(id)
                : std::string();
        usb = UsbIdentityOfWindowsIds(DeviceText(devices, info, SPDRP_HARDWAREID), instanceId);
        if (usb) {
            usb->manufacturer = DeviceText(devices, info, SPDRP_MFG);
        }
    });
    return usb;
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
