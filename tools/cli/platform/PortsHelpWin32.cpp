/*
 * Holds the Windows paragraph of the main help: what a PORT argument may be (a COM number, a
 * \\.\COM<n> path, a USB adapter or a network URL) and where the ports files are read from.
 */
#include "tools/cli/platform/PortsHelp.h"

namespace pelmora::cli {

// The help delimiter is needed because the text holds LPT)" followed by a quote, which would end a
// plain R"( string early.
const char *const kPortsHelp =
    R"help(PORT is COM<n> or <n> (1-255), the device path \\.\COM<n>, a USB adapter
by its serial number, usb:SERIAL, or by vendor and product ID in hexadecimal,
usb:VID:PID (as 0403:6001), or a network port: rfc2217://HOST:PORT (Telnet with
COM port control, RFC 2217) or socket://HOST:PORT (raw TCP).
The ports are those that Windows knows by a COM name, as Device Manager shows
them under "Ports (COM & LPT)". A port that another program has open can't be
used.

A ports file gives network ports the numbers that no local device has, one
"COM<n> URL [description]" a line: %APPDATA%\Pelmora\ports, then
%ProgramData%\Pelmora\ports; PELMORA_PORTS_FILE names the one file to read
instead. 'pelmora-cli list' shows what they give. A number that a local device
and a ports file both claim is not used by its number: name the device path or
the URL instead. A line may name a local device instead of a URL, by \\.\COM<n>
or by usb:SERIAL or usb:VID:PID ("COM40 usb:A12345 Bench 3"): while present,
that device is COM40 and not its own number.
)help";

} // namespace pelmora::cli
