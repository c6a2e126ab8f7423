#pragma once

namespace pelmora {

class CDialog;

// The device-change notice of Linux, sent to every open dialog as Windows sends WM_DEVICECHANGE
// to every top-level window: an inotify watch on the directory that holds the port names
// (PELMORA_DEVICE_DIR, or /dev) for entries created, deleted or moved, and on the folders of the
// ports files for changes of those files. The watch is set up with the first open dialog and ends
// with the last.
class DeviceNotices {
public:
    static void Add(CDialog &dialog);
    static void Remove(CDialog &dialog);
};

} // namespace pelmora
