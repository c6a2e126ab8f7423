#!/usr/bin/env python3
"""The host side of the real-driver lane.

Starts one pelmora-sim per emulated serial device, boots the guest once under QEMU with this
machine's root read-only over 9p and a writable results folder, and serves the guest's
requests to plug, unplug and stall adapters through QEMU's monitor (QMP) while its tests run.
Exits with the guest tests' exit status, or 1 when the guest did not report one.

A request is a file REQ/<n>.req that the guest writes (one line: a verb and its words); the
answer is REQ/<n>.done ("ok ..." or "error ...").
"""
import argparse
import json
import os
import pty
import signal
import socket
import subprocess
import sys
import time
import tty


def log(text):
    print(f"real-drivers: {text}", file=sys.stderr, flush=True)


class Qmp:
    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise RuntimeError("QEMU's monitor did not come up")
                time.sleep(0.05)
        self.file = self.sock.makefile("rw")
        self._read()  # the greeting
        self.execute("qmp_capabilities")

    def _read(self):
        line = self.file.readline()
        if not line:
            raise RuntimeError("QEMU's monitor closed")
        return json.loads(line)

    def execute(self, command, **arguments):
        request = {"execute": command}
        if arguments:
            request["arguments"] = arguments
        self.file.write(json.dumps(request) + "\n")
        self.file.flush()
        while True:
            reply = self._read()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"{command}: {reply['error'].get('desc')}")
            # An event: nothing here waits for one.


class Sim:
    """One pelmora-sim on a host pseudo-terminal; QEMU opens its slave as a serial device."""

    def __init__(self, binary, folder, name, args):
        self.name = name
        self.dir = os.path.join(folder, "sims", name)
        os.makedirs(self.dir, exist_ok=True)
        self.log_path = os.path.join(folder, "sims", name + ".log")
        open(self.log_path, "w").close()
        self.proc = subprocess.Popen(
            [binary, "--dir", self.dir, "--port", "1", "--log", self.log_path,
             "--record-idle", "300"] + args,
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        ready = self.proc.stdout.readline().split()
        if len(ready) != 3:
            raise RuntimeError(f"pelmora-sim for {name} did not start")
        self.slave = ready[2]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGCONT)
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Host:
    def __init__(self, options):
        self.o = options
        self.sims = {}
        self.stalls = {}  # chardev id -> (master fd, slave fd) of the terminal nobody reads
        self.results = options.results
        self.requests = os.path.join(self.results, "requests")
        os.makedirs(self.requests, exist_ok=True)

    def start_sim(self, name, args):
        sim = Sim(self.o.sim, self.results, name, args)
        self.sims[name] = sim
        return sim

    # The guest's requests.
    def plug(self, name, serial, *sim_args):
        sim = self.start_sim(name, list(sim_args))
        self.qmp.execute("chardev-add", id="c-" + name,
                         backend={"type": "serial", "data": {"device": sim.slave}})
        self.qmp.execute("device_add", driver="usb-serial", id=name, chardev="c-" + name,
                         serial=serial, bus="xhci.0")
        return "ok"

    def unplug(self, name):
        self.qmp.execute("device_del", id=name)
        # A USB device goes at once; its character device is free once the device is gone.
        deadline = time.monotonic() + 10
        while True:
            try:
                self.qmp.execute("chardev-remove", id="c-" + name)
                break
            except RuntimeError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.sims.pop(name).stop()
        return "ok"

    def stall(self, name):
        """Swaps the device's host side for a terminal whose buffer is full and that nobody
        reads: the emulated UART then keeps its transmitter full, as a stuck line would."""
        master, slave = pty.openpty()
        os.set_blocking(slave, False)
        tty.setraw(slave)
        # The master takes bytes into its line discipline in the background: the terminal is
        # full once a write still fails after a pause.
        while True:
            try:
                while True:
                    os.write(slave, b"\0" * 4096)
            except BlockingIOError:
                pass
            time.sleep(0.05)
            try:
                os.write(slave, b"\0" * 4096)
            except BlockingIOError:
                break
        self.stalls[name] = (master, slave)
        self.qmp.execute("chardev-change", id="c-" + name,
                         backend={"type": "serial", "data": {"device": os.ttyname(slave)}})
        return "ok"

    def unstall(self, name):
        self.qmp.execute("chardev-change", id="c-" + name,
                         backend={"type": "serial", "data": {"device": self.sims[name].slave}})
        for fd in self.stalls.pop(name):
            os.close(fd)
        return "ok"

    def serve(self, text):
        words = text.split()
        handlers = {"plug": self.plug, "unplug": self.unplug, "stall": self.stall,
                    "unstall": self.unstall}
        if not words or words[0] not in handlers:
            return "error unknown request"
        try:
            return handlers[words[0]](*words[1:])
        except (RuntimeError, TypeError, OSError) as error:
            return f"error {error}"

    def serve_requests(self):
        for entry in sorted(os.listdir(self.requests)):
            if not entry.endswith(".req"):
                continue
            path = os.path.join(self.requests, entry)
            with open(path) as f:
                text = f.read().strip()
            started = time.monotonic()
            answer = self.serve(text)
            log(f"{text}: {answer} ({(time.monotonic() - started) * 1000:.0f} ms)")
            done = path[:-4] + ".done"
            with open(done + ".tmp", "w") as f:
                f.write(answer + "\n")
            os.rename(done + ".tmp", done)
            os.unlink(path)

    def run(self):
        o = self.o
        usb = self.start_sim("ftdi0", [])
        uart = self.start_sim("uart1", ["--baud", "9600"])
        qmp_path = os.path.join(self.results, "qmp.sock")
        if os.path.exists(qmp_path):
            os.unlink(qmp_path)
        console = os.path.join(self.results, "console.log")
        append = ("console=ttyS0 8250.nr_uarts=4 panic=-1 loglevel=4 "
                  f"pelmora.run={o.guest_run} pelmora.results={self.results} "
                  f"pelmora.build={o.build}")
        if o.bench:
            append += " pelmora.bench=1"
        if os.environ.get("PELMORA_GTEST_FILTER"):
            append += f" pelmora.filter={os.environ['PELMORA_GTEST_FILTER']}"
        command = [
            "qemu-system-x86_64", "-machine", "pc", "-accel", "tcg", "-smp", "1", "-m", "768",
            "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot",
            "-kernel", o.kernel, "-initrd", o.initrd, "-append", append,
            "-chardev", f"file,id=con,path={console}", "-serial", "chardev:con",
            "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,"
                       "multidevs=remap",
            "-virtfs", f"local,path={self.results},mount_tag=results,security_model=none",
            "-device", "qemu-xhci,id=xhci",
            "-chardev", f"serial,id=c-ftdi0,path={usb.slave}",
            "-device", "usb-serial,chardev=c-ftdi0,id=ftdi0,serial=PELMORA-A,bus=xhci.0",
            "-chardev", f"serial,id=c-uart1,path={uart.slave}",
            "-device", "isa-serial,chardev=c-uart1,id=uart1",
            "-qmp", f"unix:{qmp_path},server=on,wait=off",
        ]
        started = time.monotonic()
        qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL)
        try:
            self.qmp = Qmp(qmp_path, started + 30)
            deadline = started + o.timeout
            while qemu.poll() is None:
                if time.monotonic() > deadline:
                    log(f"the guest did not finish within {o.timeout} s; stopping it")
                    break
                self.serve_requests()
                time.sleep(0.02)
        finally:
            if qemu.poll() is None:
                qemu.kill()
            qemu.wait()
            for sim in self.sims.values():
                sim.stop()
            for pair in self.stalls.values():
                for fd in pair:
                    os.close(fd)
        log(f"guest ran {time.monotonic() - started:.1f} s")
        status_path = os.path.join(self.results, "status")
        if not os.path.exists(status_path):
            log("the guest reported no result; its console follows")
            with open(console, errors="replace") as f:
                sys.stderr.write(f.read()[-6000:])
            return 1
        with open(status_path) as f:
            return int(f.read().strip() or 1)


def main():
    parser = argparse.ArgumentParser()
    for name in ("kernel", "initrd", "sim", "results", "guest-run", "build"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--timeout", type=float, default=280)
    parser.add_argument("--bench", action="store_true")
    options = parser.parse_args()
    sys.exit(Host(options).run())


if __name__ == "__main__":
    main()
