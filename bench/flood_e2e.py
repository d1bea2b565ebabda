"""Benchmark: the real comline window under Xvfb against comline-sim sending 10 MB of binary as fast as the line takes it.

Two floods in one session. During the first nothing else talks to the window: the CPU seconds per MB of the
comline process are taken from /proc, and the time from Enter until the terminal has taken the whole dump off the
line. During the second the window owns the clipboard and is asked for it again and again with xclip; the window
answers only from its event loop, so the longest wait for an answer is the longest time the window did not answer
events (the wait includes starting xclip, whose usual time is shown as the median). Last, the log is copied out and
decoded: both floods must be in it byte for byte. Prints figures and asserts nothing.
Usage: python3 bench/flood_e2e.py --comline build/main/comline --sim build/main/sim/comline-sim
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import comline_e2e as e2e  # noqa: E402

COUNT = 10_000_000


def flood(terminal, device, already_read):
    """Types the DUMP and waits until the terminal has read it off the line and has had time to show it; the seconds
    from Enter until the whole dump was off the line (to within the 50 ms the wait polls at)."""
    terminal.type_line(f"DUMP {COUNT}")
    started = time.monotonic()
    e2e.wait_until(lambda: device.sent() - device.queued() >= already_read + COUNT, 120,
                   "the terminal to read the whole dump")
    seconds = time.monotonic() - started
    # The last delivery comes at the first tick after the line falls silent, within tens of milliseconds.
    time.sleep(1.0)
    return seconds


class ClipboardProbe(e2e.Repeating):
    """Asks the window for the clipboard it owns, over and over, and keeps how long each answer took."""

    def __init__(self, terminal):
        super().__init__(lambda: self.waits.append(self.ask()), 0.005)
        self.terminal = terminal
        self.waits = []

    def ask(self):
        started = time.monotonic()
        if self.terminal.clipboard() is None:
            raise e2e.Failure("the window did not answer for the clipboard")
        return time.monotonic() - started


def received_floods(lines):
    """The bytes of each flood: the hex lines after each typed DUMP line, joined."""
    floods = []
    for line in lines:
        if line == f"DUMP {COUNT}":
            floods.append(bytearray())
        elif floods:
            data = e2e.hex_bytes(line)
            if data is None:
                raise e2e.Failure(f"log line is not hex: {line[:80]!r}")
            floods[-1].extend(data)
    return floods


def measure(session):
    """Two 10 MB floods: CPU in the first, answering in the second, every byte checked after both."""
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    pid = terminal.process.pid

    cpu_before = e2e.cpu_seconds(pid)
    off_the_line = flood(terminal, device, 0)
    cpu = e2e.cpu_seconds(pid) - cpu_before

    # The input line still holds the DUMP line; copying it makes the window the clipboard's owner.
    terminal.click(e2e.INPUT_LINE)
    terminal.xdotool("key", "ctrl+a", "ctrl+c")
    probe = ClipboardProbe(terminal)
    e2e.wait_until(lambda: terminal.clipboard() == f"DUMP {COUNT}", 10, "the window to own the clipboard")
    with probe:
        flood(terminal, device, COUNT)

    expected = e2e.sequence(COUNT)
    floods = received_floods(terminal.log_lines())
    intact = len(floods) == 2 and all(bytes(data) == expected for data in floods)
    print(f"real comline, 10 MB floods from comline-sim: first off the line in {off_the_line:.2f} s, "
          f"{cpu / (COUNT / 1e6):.4f} CPU s per MB; "
          f"longest wait for the window to answer {max(probe.waits) * 1000:.0f} ms "
          f"(median {statistics.median(probe.waits) * 1000:.0f} ms over {len(probe.waits)} requests); "
          f"{'every byte of both floods in the log' if intact else 'LOG DIFFERS FROM WHAT WAS SENT'}")


e2e.run_test(measure)
