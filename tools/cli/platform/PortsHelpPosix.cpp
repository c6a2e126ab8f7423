/*
 * Holds this platform's paragraph of the main help: what a PORT argument may be, which device
 * paths the numbers COM1 to COM192 stand for, and where the ports files that number network ports
 * are read from.
 */
#include "tools/cli/platform/PortsHelp.h"

namespace pelmora::cli {

// Each COM range maps in order onto its device family: COM33 is /dev/ttyUSB0 and COM96 is
// /dev/ttyUSB63, 64 numbers for 64 devices.
const char *const kPortsHelp =
    R"(PORT is COM<n> or <n> (1-255), a device path such as /dev/ttyUSB0, a USB
adapter by its serial number, usb:SERIAL, or by vendor and product ID in
hexadecimal, usb:VID:PID (as 0403:6001), or a network port: rfc2217://HOST:PORT
(Telnet with COM port control, RFC 2217) or socket://HOST:PORT (raw TCP).
COM1-32 are /dev/ttyS0-31, COM33-96 /dev/ttyUSB0-63, COM97-160
/dev/ttyACM0-63, COM161-176 /dev/ttyAMA0-15, COM177-192 /dev/rfcomm0-15.
When PELMORA_DEVICE_DIR is set, only its entries named COM<n> count.

A ports file gives network ports the numbers that no local device has, one
"COM<n> URL [description]" a line: $XDG_CONFIG_HOME/pelmora/ports (else
~/.config/pelmora/ports), then /etc/pelmora/ports; PELMORA_PORTS_FILE names
the one file to read instead. 'pelmora-cli list' shows what they give. A
number that a local device and a ports file both claim is not used by its
number: name the device path or the URL instead. A line may name a local
device instead of a URL, by a path under /dev or by usb:SERIAL or usb:VID:PID
("COM40 /dev/serial/by-id/usb-FTDI_..._A12345-if00-port0 Bench 3"): while
present, that device is COM40 and not its own number.
)";

} // namespace pelmora::cli
