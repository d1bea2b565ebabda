"""Benchmark: how long after its last byte a reply shows in the real comline window, short replies and long ones.

The real program runs under Xvfb, connected to a pseudo-terminal that this script plays the device on, so the moment
the last byte of a reply went onto the line is known. From then on the log's left edge is read back from the X
server about every millisecond until it has held still for a while after changing: the reply is on the screen.
Each reply is sent after a pause of a random length, so that replies meet the window's 25 ms poll at every phase.
Replies of several sizes are written at once, and the long ones also paced as a 115200-baud line delivers them; a
sender held up for more than the 5 ms read interval splits a paced reply, which the figures count. Last, how many
log lines a paced reply became, at 115200 and 57600 baud. Prints figures and asserts nothing.
Usage: python3 bench/reply_e2e.py --comline build/main/comline [--replies N]
"""
import argparse
import ctypes
import os
import random
import statistics
import sys
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import comline_e2e as e2e  # noqa: E402

# A strip along the log's left edge, in the window's client coordinates: every line of a reply starts there in the
# emptied log, and a log that scrolls changes it too. The log's caret at the start of its first line and the input
# line lie outside it.
STRIP = (12, 42, 100, 250)
# How long a reply may take to show before the script gives up on it.
GIVE_UP_SECONDS = 2.0
# How long the log must hold still after a change for the reply to count as shown whole.
SETTLE_SECONDS = 0.15
# Bytes a second on a line at these rates, ten bits a byte.
BAUD_115200 = 11520
BAUD_57600 = 5760


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, up to those read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class Strip:
    """Reads the pixels of the strip straight from the X server."""

    ALL_PLANES = ctypes.c_ulong(-1).value
    Z_PIXMAP = 2

    def __init__(self, display, window):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise e2e.Failure(f"could not open X display {display}")
        self.window = int(window)

    def pixels(self):
        image = self.x11.XGetImage(self.display, self.window, *STRIP, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise e2e.Failure("the X server gave no image of the log")
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        self.x11.XDestroyImage(image)
        return data

    def close(self):
        self.x11.XCloseDisplay(self.display)


class LineDevice:
    """The device's end of a pseudo-terminal, published in the session's port map as COM5."""

    def __init__(self, ports):
        self.master, self.slave_fd = os.openpty()
        self.slave = os.ttyname(self.slave_fd)
        os.set_blocking(self.master, False)
        os.symlink(self.slave, os.path.join(ports, f"COM{e2e.PORT}"))

    def send(self, reply, bytes_per_second):
        """Writes the reply at once, or paced at that rate by the clock (a sleep would stretch on a loaded machine);
        returns the time its last byte went onto the line."""
        if not bytes_per_second:
            os.write(self.master, reply)
            return time.perf_counter()
        start = time.perf_counter()
        for sent in range(len(reply)):
            while time.perf_counter() < start + sent / bytes_per_second:
                pass
            os.write(self.master, reply[sent:sent + 1])
        return time.perf_counter()

    def close(self):
        os.close(self.master)
        os.close(self.slave_fd)


def reply_of(size):
    """A device's reply of that many bytes: lines of text, the last one ended by CR LF like the rest."""
    line = b"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz\r\n"
    return (b"OK\r\n" if size == 4 else (line * (size // len(line) + 1))[:size - 2] + b"\r\n")


def steady(strip):
    """The strip's pixels once two reads 50 ms apart agree: nothing is being drawn."""
    def same_twice():
        first = strip.pixels()
        time.sleep(0.05)
        return first if strip.pixels() == first else None

    return e2e.wait_until(same_twice, 10, "the log to hold still")


def one_reply(terminal, device, strip, reply, bytes_per_second):
    """Milliseconds from the reply's last byte until all of it is on the screen (the log's last change), and whether a
    part of it showed before its last byte. The log is emptied first, so that every reply shows at its top whatever
    the length of the ones before."""
    terminal.clear_log()
    time.sleep(random.uniform(0.1, 0.3))
    before = steady(strip)
    last_byte = device.send(reply, bytes_per_second)
    shown = strip.pixels()
    early = shown != before
    changed = last_byte if early else None
    while changed is None or time.perf_counter() - changed < SETTLE_SECONDS:
        if changed is None and time.perf_counter() - last_byte > GIVE_UP_SECONDS:
            raise e2e.Failure(f"a reply of {len(reply)} bytes did not show within {GIVE_UP_SECONDS} s")
        time.sleep(0.0005)
        now = strip.pixels()
        if now != shown:
            shown, changed = now, time.perf_counter()
    return (changed - last_byte) * 1000, early


def lines_per_reply(terminal, device, reply, bytes_per_second, count):
    """How many log lines each of count replies became, read from the log through the clipboard."""
    lines = []
    for _ in range(count):
        terminal.clear_log()
        time.sleep(random.uniform(0.1, 0.3))
        device.send(reply, bytes_per_second)
        time.sleep(SETTLE_SECONDS * 3)
        lines.append(len([line for line in terminal.log_lines() if line]))
    return lines


def measure(session, count):
    device = LineDevice(session.ports)
    strip = None
    try:
        session.terminal.connect(types.SimpleNamespace(slave=device.slave))
        strip = Strip(session.terminal.display, session.terminal.window)
        print(f"{count} replies each; ms from the reply's last byte until all of it was on the screen")
        for size, rate in [(4, 0), (64, 0), (255, 0), (256, 0), (500, 0), (2000, 0), (500, BAUD_115200),
                           (2000, BAUD_115200)]:
            results = [one_reply(session.terminal, device, strip, reply_of(size), rate) for _ in range(count)]
            shown = sorted(milliseconds for milliseconds, _ in results)
            early = sum(1 for _, part_before in results if part_before)
            print(f"{size:5} bytes {how(rate):15} min {shown[0]:5.1f}  median {statistics.median(shown):5.1f}  "
                  f"max {shown[-1]:5.1f}  (a part shown before the last byte: {early} of {count})")
        print("log lines a reply became, 5 replies each")
        for size, rate in [(500, BAUD_115200), (2000, BAUD_115200), (500, BAUD_57600), (2000, BAUD_57600)]:
            lines = lines_per_reply(session.terminal, device, reply_of(size), rate, 5)
            print(f"{size:5} bytes {how(rate):15} {lines}")
    finally:
        if strip:
            strip.close()
        device.close()


def how(bytes_per_second):
    return f"at {bytes_per_second * 10} baud" if bytes_per_second else "at once"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--comline", required=True, help="the comline program")
    parser.add_argument("--replies", type=int, default=40, help="replies of each kind (default 40)")
    options = parser.parse_args()
    e2e.require_tools()
    try:
        with e2e.Session(types.SimpleNamespace(comline=options.comline)) as session:
            measure(session, options.replies)
    except e2e.Failure as failure:
        e2e.print_failure("reply_e2e.py", failure)
        sys.exit(1)


main()
