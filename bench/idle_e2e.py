"""Benchmark: what the real comline window costs while connected to a device that sends nothing.

The window runs under Xvfb, connected to comline-sim, which stays silent unless it is sent a command. After a
short settling time the comline process's CPU time is taken from /proc over the measuring period (60 s unless
--seconds says otherwise) and printed as a percentage of one core, with the machine's load average beside it,
since other processes on a loaded machine stretch every figure. Prints figures and asserts nothing.
Usage: python3 bench/idle_e2e.py --comline build/main/comline --sim build/main/sim/comline-sim [--seconds 60]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import comline_e2e as e2e  # noqa: E402

SETTLING_SECONDS = 2


def extra_arguments(parser):
    parser.add_argument("--seconds", type=float, default=60, help="how long to measure")


def measure(session):
    """Connects to a silent device and measures the window's CPU time over the period."""
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    time.sleep(SETTLING_SECONDS)
    pid = terminal.process.pid
    seconds = session.options.seconds
    cpu_before = e2e.cpu_seconds(pid)
    started = time.monotonic()
    time.sleep(seconds)
    cpu = e2e.cpu_seconds(pid) - cpu_before
    elapsed = time.monotonic() - started
    terminal.check_alive()
    load = " ".join(f"{value:.2f}" for value in os.getloadavg())
    print(f"real comline connected to a silent comline-sim: {100 * cpu / elapsed:.3f} % of a core "
          f"({cpu:.2f} CPU s in {elapsed:.1f} s; load average {load})")


e2e.run_test(measure, extra_arguments)
