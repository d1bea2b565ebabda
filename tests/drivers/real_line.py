"""A real serial line for the window's checks and benchmarks: the device under test and its far end, which the
script plays as the device, raw. In the drivers' virtual machine both come from COMLINE_DRIVERS_<NAME> and
COMLINE_DRIVERS_<NAME>_FAR (see README.md); on this machine a pseudo-terminal pair stands in for them."""
import os
import select
import termios
import time
import tty

DRIVERS = {"8250": "COMLINE_DRIVERS_8250", "ftdi": "COMLINE_DRIVERS_FTDI", "acm": "COMLINE_DRIVERS_ACM"}


def make_raw(fd):
    tty.setraw(fd)
    attributes = termios.tcgetattr(fd)
    attributes[4] = attributes[5] = termios.B115200
    termios.tcsetattr(fd, termios.TCSANOW, attributes)


class Line:
    """The device's node (`path`) and its far end, open raw and non-blocking in `far`."""

    def __init__(self, driver):
        if driver == "pty":
            self.far, node = os.openpty()
            self.path = os.ttyname(node)
            # The node stays open here so that the pseudo-terminal lives while comline opens and closes it.
            self._node = node
            os.set_blocking(self.far, False)
            make_raw(self.far)
        else:
            variable = DRIVERS[driver]
            if variable not in os.environ:
                raise SystemExit(f"{variable} names no device: run in the drivers' virtual machine")
            self.path = os.environ[variable]
            self._far_path = os.environ[variable + "_FAR"]
            self._node = None
            self.far = self._open_far()

    def _open_far(self):
        fd = os.open(self._far_path, os.O_RDWR | os.O_NOCTTY)
        os.set_blocking(fd, False)
        make_raw(fd)
        return fd

    def reopen_far(self):
        """Opens the far end again: a gadget's far end is hung up when its USB side goes, for good.

        The new descriptor opens before the old one closes. The gadget drops the line's carrier (DCD) at its far
        end's last close and raises it at the next open, and keeps that drop for cdc_acm until the device is next
        opened: cdc_acm then learns of it as it opens the port, and hangs the open up unless the line is already
        CLOCAL, which a program can make it only once open() has returned (a "Com Error" at Connect in a CI run).
        A device's carrier is not what the checks that reopen the far end are about."""
        stale = self.far
        self.far = self._open_far()
        os.close(stale)

    @property
    def slave(self):
        """The node the path leads to now: a by-id link follows an adapter that came back under another name."""
        return os.path.realpath(self.path)

    def close(self):
        os.close(self.far)
        if self._node is not None:
            os.close(self._node)

    def write(self, data):
        pending = memoryview(data)
        while pending:
            select.select([], [self.far], [], 1)
            try:
                pending = pending[os.write(self.far, pending):]
            except BlockingIOError:
                pass

    def write_paced(self, data, rate, chunk):
        """Writes the data `chunk` bytes at a time at `rate` bytes a second, as a UART delivers it."""
        started = time.monotonic()
        for at in range(0, len(data), chunk):
            delay = started + at / rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            self.write(data[at:at + chunk])

    def drain(self, quiet=0.3):
        """Everything the far end receives until the line has been quiet for `quiet` seconds, or has hung up."""
        got = bytearray()
        while select.select([self.far], [], [], quiet)[0]:
            try:
                data = os.read(self.far, 65536)
            except BlockingIOError:
                continue
            except OSError:
                break
            if not data:
                break
            got += data
        return bytes(got)


def port_map(ports, path, number=5):
    """Maps COM<number> to the device in the port map folder."""
    link = os.path.join(ports, f"COM{number}")
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(path, link)
