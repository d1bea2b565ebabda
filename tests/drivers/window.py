"""The real comline window on real serial drivers, in the drivers' virtual machine: a session of its own for each
check, on Xvfb in the guest, with COM5 mapped to the device and the script playing the device at the far end.

    bash tests/drivers/vm.sh -- python3 tests/drivers/window.py --comline build/main/comline [--only NAME...]

Prints a line for each check and exits 1 if any failed.
"""
import argparse
import contextlib
import os
import random
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import comline_e2e as e2e  # noqa: E402
import real_line  # noqa: E402

# QEMU's serial devices take bytes as fast as they come, not at the line's rate, and drop what their guest driver
# has not read in time; the floods are paced where that lost bytes (0: as fast as the line takes them). A mebibyte
# whole is the driver tests' business: through the window, copying its 3 MB of hex out of the log takes minutes
# under emulation.
FLOODS = {"8250": (64 * 1024, 11_000), "ftdi": (64 * 1024, 100_000), "acm": (64 * 1024, 0)}
# Disconnect with output held back waited 31.8 s on the 8250 before the purge at close.
RELEASE_SECONDS = 5
UNPLUGGED_SECONDS = 2
# The echoes of a backlog trickle back from the gadget for over a second after Connect, some at times later still.
ECHO_QUIET_SECONDS = 2


def bytes_after(lines, marker):
    """The bytes the log shows after the last line that reads `marker`."""
    start = len(lines) - 1 - lines[::-1].index(marker)
    return b"".join(e2e.decode_line(line) for line in lines[start + 1:] if line)


def sent_and_shown(session, line, text, answer, late_echo=False):
    """Types the text: the device must get exactly it and a CR; its answer must show in the log after it.

    After a replug (late_echo), what the driver echoed as the port opened may still be on its way from the gadget
    when the text is typed, so it may come first: then the device must get the echo, and the text and a CR once,
    at the end."""
    line.drain()
    session.terminal.type_line(text)
    expected = text.encode() + b"\r"
    got = bytearray()

    def arrived():
        got.extend(line.drain(0.1))
        return got.endswith(expected) if late_echo else bytes(got) == expected or len(got) > len(expected)

    e2e.wait_until(arrived, session.deadline(10), f"the device to receive {text}")
    got.extend(line.drain())
    echo = bytes(got[:-len(expected)]) if late_echo and got.endswith(expected) else b""
    if bytes(got) != echo + expected or expected in echo:
        raise e2e.Failure(f"the device received {bytes(got)[-80:]!r}, not {expected!r}")
    line.write(answer)
    e2e.wait_until(lambda: bytes_after(session.terminal.log_lines(), text) == answer, session.deadline(60),
                   f"the log to show the {len(answer)} bytes answered to {text}")
    return len(echo)


def released(terminal, path):
    """True once comline holds no descriptor of the node (one of a node that has gone reads "... (deleted)")."""
    return not any(target in (path, path + " (deleted)") for target in terminal.descriptors())


class Usb:
    """Unplugs and plugs back a USB adapter: the FTDI by its device's `authorized` file, the ACM gadget by binding
    its UDC. Either way the driver sees the device go and come back, as on a real unplug."""

    def __init__(self, driver, node):
        self.driver = driver
        port = os.path.realpath(f"/sys/class/tty/{os.path.basename(node)}/device")
        self.authorized = os.path.join(os.path.dirname(os.path.dirname(port)), "authorized")
        self.udc_file = "/sys/kernel/config/usb_gadget/comline/UDC"
        self.udc = os.listdir("/sys/class/udc")[0] if driver == "acm" else None

    def _write(self, path, text):
        with open(path, "w") as control:
            control.write(text + "\n")

    def unplug(self):
        if self.driver == "ftdi":
            self._write(self.authorized, "0")
        else:
            self._write(self.udc_file, "")

    def plug(self):
        if self.driver == "ftdi":
            self._write(self.authorized, "1")
        else:
            self._write(self.udc_file, self.udc)


class Streaming(e2e.Repeating):
    """The device sends without a pause while the block lasts, in a thread; what it writes into a line that has
    gone is dropped."""

    def __init__(self, line, data):
        super().__init__(self._send, 0.002)
        self.line = line
        self.data = data

    def _send(self):
        try:
            os.write(self.line.far, self.data)
        except OSError:
            pass


def exchange(session, line, driver):
    """AT goes out as exactly AT and a CR and its OK shows; then every byte value, then a flood, whole."""
    terminal = session.terminal
    terminal.connect(line)
    sent_and_shown(session, line, "AT", b"OK\r\n")
    if terminal.log_lines()[-2:] != ["AT", "4F 4B 0D 0A "]:
        raise e2e.Failure(f"the log ends {terminal.log_lines()[-2:]}, not AT in blue and its OK in hex")
    sent_and_shown(session, line, "VALUES", bytes(range(256)))
    size, pace = FLOODS[driver]
    flood = random.Random(7).randbytes(size)
    line.drain()
    terminal.type_line("FLOOD")
    line.write_paced(flood, pace or len(flood), 1024)
    e2e.wait_until(lambda: len(bytes_after(terminal.log_lines(), "FLOOD")) >= size, session.deadline(120),
                   f"the log to show the {size} bytes of the flood")
    if bytes_after(terminal.log_lines(), "FLOOD") != flood:
        raise e2e.Failure("the flood shows changed in the log")
    terminal.check_alive()


def output_held_back(session, line, driver):
    """With hardware flow control on and CTS low, a typed line cannot go out; Disconnect still ends at once."""
    terminal = session.terminal
    e2e.run_tool(["stty", "-F", line.path, "crtscts"], terminal.env(), check=True)
    try:
        terminal.connect(line)
        terminal.type_line("AT")
        time.sleep(0.5)
        if line.drain():
            raise e2e.Failure("the line went out although CTS was low: nothing was held back")
        slave = line.slave
        started = time.monotonic()
        terminal.click(e2e.CONNECT_BUTTON)
        e2e.wait_until(lambda: released(terminal, slave), RELEASE_SECONDS, "Disconnect to release the port")
        print(f"{driver}: Disconnect with output held back released the port in "
              f"{(time.monotonic() - started) * 1000:.0f} ms, the click included")
        terminal.check_alive()
    finally:
        e2e.run_tool(["stty", "-F", line.path, "-crtscts"], terminal.env(), check=True)


def unplugged(session, line, driver, flooding):
    """Unplugged while connected (quiet, or while the device floods): comline stays connected with no box, and
    Disconnect, a replug and Connect bring the exchange back."""
    terminal = session.terminal
    usb = Usb(driver, line.slave)
    terminal.connect(line)
    slave = line.slave
    with Streaming(line, random.Random(3).randbytes(4096)) if flooding else contextlib.nullcontext():
        time.sleep(0.5)
        usb.unplug()
        e2e.wait_until(lambda: not os.path.exists(line.path), session.deadline(20), "the adapter to go")
        time.sleep(UNPLUGGED_SECONDS)
    terminal.check_alive()
    if terminal.boxes():
        raise e2e.Failure("a box came up when the adapter went")
    if released(terminal, slave):
        raise e2e.Failure("comline let go of the port by itself: the button no longer says Disconnect")
    terminal.click_connect_button()
    e2e.wait_until(lambda: released(terminal, slave), session.deadline(20), "Disconnect to release the port")
    usb.plug()
    e2e.wait_until(lambda: os.path.exists(line.path), session.deadline(60), "the adapter to come back")
    line.reopen_far()
    time.sleep(1)
    terminal.connect(line)
    # What the device sent while it was unplugged arrives as the port opens, under the driver's defaults that a
    # replug brings back; see replugged_while_connected.
    echoed = len(line.drain(ECHO_QUIET_SECONDS))
    late = sent_and_shown(session, line, "AT", b"OK\r\n", late_echo=True)
    print(f"{driver}: {echoed + late} bytes echoed to the device at Connect after the replug, {late} of them "
          f"after AT was typed")


def replugged_while_connected(session, line, driver):
    """Replugged while comline still holds it, the adapter comes back under a new node, which the port map's by-id
    link follows: Disconnect, then Connect through the link works.

    The new node has never been opened, so it starts from its driver's cooked, echoing defaults, and the device is
    already sending when Connect opens it. What the driver takes in while open() itself runs, the kernel's line
    discipline processes, and echoes, before open() returns and any program can make the line raw: cdc_acm had
    1,680 and 2,544 bytes in its input queue as open() returned, of which 91 and 140 went back to the device. So
    the echo is printed, not asserted; the driver tests assert that nothing read after such an open is altered."""
    terminal = session.terminal
    usb = Usb(driver, line.slave)
    terminal.connect(line)
    old = line.slave
    usb.unplug()
    e2e.wait_until(lambda: not os.path.exists(line.path), session.deadline(20), "the adapter to go")
    usb.plug()
    e2e.wait_until(lambda: os.path.exists(line.path), session.deadline(60), "the adapter to come back")
    line.reopen_far()
    if line.slave == old:
        raise e2e.Failure(f"the adapter came back as {old} again: the check would show nothing")
    print(f"{driver}: replugged while connected, {old} came back as {line.slave}; the by-id link follows it")
    terminal.click_connect_button()
    e2e.wait_until(lambda: released(terminal, old), session.deadline(20), "Disconnect to release the old node")
    line.drain()
    with Streaming(line, b"streaming data\r\n"):
        time.sleep(0.3)
        terminal.connect(line)
        time.sleep(1)
    echoed = len(line.drain(ECHO_QUIET_SECONDS))
    late = sent_and_shown(session, line, "AT", b"OK\r\n", late_echo=True)
    print(f"{driver}: {echoed + late} bytes echoed to the device at Connect after the replug, {late} of them "
          f"after AT was typed")


CHECKS = [
    ("exchange", ("8250", "ftdi", "acm"), exchange),
    ("output_held_back", ("8250",), output_held_back),
    ("unplugged_quiet", ("ftdi", "acm"), lambda s, line, d: unplugged(s, line, d, flooding=False)),
    ("unplugged_flooding", ("ftdi", "acm"), lambda s, line, d: unplugged(s, line, d, flooding=True)),
    ("replugged_while_connected", ("ftdi", "acm"), replugged_while_connected),
]


def print_kernel_messages(name, count=40):
    """The kernel's last messages, which say what a driver did when a check failed on it; cdc_acm's word on each
    bulk read that ends (hundreds at an unplug) is left out."""
    messages = [message for message in subprocess.run(["dmesg"], capture_output=True, text=True).stdout.splitlines()
                if "acm_read_bulk_callback" not in message][-count:]
    for message in messages:
        print(f"{name}: kernel: {message}")


def run_check(options, name, driver, body):
    line = real_line.Line(driver)
    try:
        with e2e.Session(options) as session:
            real_line.port_map(session.ports, line.path)
            body(session, line, driver)
    except e2e.Failure as failure:
        e2e.print_failure(f"{driver} {name}", failure)
        print_kernel_messages(f"{driver} {name}")
        return False
    finally:
        line.close()
    print(f"{driver} {name}: passed")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--comline", required=True, help="the comline program")
    parser.add_argument("--only", nargs="*", help="run only the checks of these names")
    options = parser.parse_args()
    options.sim = None
    e2e.require_tools()
    results = [run_check(options, name, driver, body) for name, drivers, body in CHECKS
               if not options.only or name in options.only for driver in drivers]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
