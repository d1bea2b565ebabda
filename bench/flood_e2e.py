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
    """One dump, and time for the terminal to show it: the last delivery comes at the first tick after the line falls
    silent, within tens of milliseconds. The seconds until the whole dump was off the line."""
    seconds = e2e.read_dump(terminal, device, COUNT, 120, already_read)
    time.sleep(1.0)
    return seconds


def measure(session):
    """Two 10 MB floods: CPU in the first, answering in the second, every byte checked after both."""
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    pid = terminal.process.pid

    cpu_before = e2e.cpu_seconds(pid)
    off_the_line = flood(terminal, device, 0)
    cpu = e2e.cpu_seconds(pid) - cpu_before

    # The input line still holds the DUMP line.
    terminal.own_clipboard(f"DUMP {COUNT}")
    with e2e.ClipboardProbe(terminal) as probe:
        flood(terminal, device, COUNT)

    expected = e2e.sequence(COUNT)
    floods = e2e.dumps_in_log(terminal.log_lines(), COUNT)
    intact = len(floods) == 2 and all(bytes(data) == expected for data in floods)
    print(f"real comline, 10 MB floods from comline-sim: first off the line in {off_the_line:.2f} s, "
          f"{cpu / (COUNT / 1e6):.4f} CPU s per MB; "
          f"longest wait for the window to answer {max(probe.waits) * 1000:.0f} ms "
          f"(median {statistics.median(probe.waits) * 1000:.0f} ms over {len(probe.waits)} requests); "
          f"{'every byte of both floods in the log' if intact else 'LOG DIFFERS FROM WHAT WAS SENT'}")


e2e.run_test(measure)
