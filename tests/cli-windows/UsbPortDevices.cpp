// Registers two USB adapters' ports with SetupAPI, as their drivers would, in the prefix a test
// runs pelmora-cli.exe in: an FTDI adapter on COM5 and an Arduino's CDC port on COM6, each
// with its hardware ID, device instance ID (which carries the serial number), manufacturer and
// PortName. "UsbPortDevices add" registers them afresh, "UsbPortDevices remove" takes them away.
#include <windows.h>

#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Adapter {
    const wchar_t *instanceId;
    const wchar_t *hardwareId;
    const wchar_t *manufacturer;
    const wchar_t *friendlyName;
    const wchar_t *portName;
};

constexpr Adapter kAdapters[] = {
    {L"FTDIBUS\\VID_0403+PID_6001+A12345A\\0000", L"FTDIBUS\\COMPORT&VID_0403&PID_6001", L"FTDI",
     L"USB Serial Port (COM5)", L"COM5"},
    {L"USB\\VID_2341&PID_0043\\85736323", L"USB\\VID_2341&PID_0043&REV_0001", L"Arduino LLC",
     L"Arduino Uno (COM6)", L"COM6"},
};

bool SetText(HDEVINFO set, SP_DEVINFO_DATA &info, DWORD property, const std::wstring &text) {
    return SetupDiSetDeviceRegistryPropertyW(set, &info, property,
                                             reinterpret_cast<const BYTE *>(text.c_str()),
                                             static_cast<DWORD>((text.size() + 1) * 2));
}

void Remove(const Adapter &adapter) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    if (SetupDiOpenDeviceInfoW(set, adapter.instanceId, nullptr, 0, &info)) {
        SetupDiRemoveDevice(set, &info);
    }
    SetupDiDestroyDeviceInfoList(set);
}

bool Add(const Adapter &adapter) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    bool added = SetupDiCreateDeviceInfoW(set, adapter.instanceId, &GUID_DEVCLASS_PORTS, nullptr,
                                          nullptr, 0, &info) &&
                 SetupDiRegisterDeviceInfo(set, &info, 0, nullptr, nullptr, nullptr);
    if (added) {
        // A list of IDs: each ends in a NUL, and the list in another.
        added = SetText(set, info, SPDRP_HARDWAREID, std::wstring(adapter.hardwareId) + L'\0') &&
                SetText(set, info, SPDRP_MFG, adapter.manufacturer) &&
                SetText(set, info, SPDRP_FRIENDLYNAME, adapter.friendlyName);
        HKEY key =
            SetupDiCreateDevRegKeyW(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
        added = added && key != INVALID_HANDLE_VALUE &&
                RegSetValueExW(
                    key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE *>(adapter.portName),
                    static_cast<DWORD>((std::wcslen(adapter.portName) + 1) * 2)) == ERROR_SUCCESS;
        if (key != INVALID_HANDLE_VALUE) {
            RegCloseKey(key);
        }
    }
    if (!added) {
        std::fprintf(stderr, "%ls: not registered (error %lu)\n", adapter.instanceId,
                     GetLastError());
    }
    SetupDiDestroyDeviceInfoList(set);
    return added;
}

} // namespace

int main(int argc, char **argv) {
    const std::string command = argc == 2 ? argv[1] : "";
    if (command != "add" && command != "remove") {
        std::fprintf(stderr, "usage: UsbPortDevices add|remove\n");
        return 2;
    }
    bool ok = true;
    for (const Adapter &adapter : kAdapters) {
        Remove(adapter);
        if (command == "add") {
            ok = Add(adapter) && ok;
        }
    }
    return ok ? 0 : 1;
}
