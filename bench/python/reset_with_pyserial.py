#!/usr/bin/python3
"""Factory reset of a Tamrik/Orvandell instrument written directly with pyserial.

This is the script a user would write instead of running pelmora-cli: the same lines on the
wire as `pelmora-cli reset PORT --erase-saved=no --reset-calibration=no`. The reset benchmark
times it against pelmora-cli.

Usage: reset_with_pyserial.py DEVICE      (e.g. /dev/ttyUSB0, or a pyserial URL such as
                                          rfc2217://HOST:PORT?ign_set_control)
Exit status: 0 reset sent, 1 no instrument answered at 38400 or 9600 baud.
"""
import sys

import serial


def connect(device, baud):
    """Wakes the instrument, drains its chatter and returns the open port if it identifies."""
    port = serial.serial_for_url(device, baud, timeout=0.1)
    port.write(b"\r\n")
    port.write(b"TERMINAL OFF\r\n")
    for _ in range(10):
        if not port.readline().strip():
            break
    port.timeout = 0.5
    port.write(b"*IDN?\r\n")
    identity = port.readline().decode("ascii", "replace")
    if "Tamrik" in identity or "Orvandell" in identity:
        return port
    port.close()
    return None


def main():
    device = sys.argv[1]
    port = connect(device, 38400) or connect(device, 9600)
    if port is None:
        print("No instrument answered at 38400 or 9600 baud.", file=sys.stderr)
        return 1
    for line in (b"ERR?\r\n", b"*RST;*RST 1;ERR?;LOCAL\r\n"):
        port.write(line)
        port.readline()
    port.close()
    print("Instrument reset to factory defaults.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
