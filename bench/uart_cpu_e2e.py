"""Benchmark: the CPU that the real comline window spends on a stream at 115200 through a UART, beside a plain
reader's (cat) on the same line, with the same stream, in the same run.

A UART hands its driver a few bytes at a time (the 8250's FIFO, 16 at most), so a reader wakes for every few
bytes: what that costs is the figure here. The stream is random bytes, written at the far end 16 at a time at
11,520 bytes a second (115200 baud), for --seconds (20 by default): first to `cat DEVICE > /dev/null`, then to
comline connected to the device as COM5. QEMU's UART does not pace at the line's rate, so the writer does. Prints
both CPU times and their ratio, and asserts nothing.

In the drivers' virtual machine, on the 8250 (or --driver ftdi, acm):
    bash tests/drivers/vm.sh -- python3 bench/uart_cpu_e2e.py --comline build/main/comline
On this machine, with a pseudo-terminal written 16 bytes at a time in place of the UART: add --driver pty.
"""
import argparse
import os
import random
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(here, "..", "tests", "drivers"))
import comline_e2e as e2e  # noqa: E402
import real_line  # noqa: E402

RATE = 11_520
CHUNK = 16
# The last delivery comes at the first tick after the line falls silent, within tens of milliseconds.
SETTLING_SECONDS = 1


def plain_reader_cpu(line, stream):
    subprocess.run(["stty", "-F", line.path, "raw", "-echo", "115200"], check=True)
    with open(line.path, "rb") as node:
        reader = e2e.start(["cat"], stdin=node, stdout=subprocess.DEVNULL)
    try:
        line.write_paced(stream, RATE, CHUNK)
        time.sleep(SETTLING_SECONDS)
        return e2e.cpu_seconds(reader.pid)
    finally:
        e2e.end_process(reader, "cat")


def comline_cpu(options, line, stream):
    with e2e.Session(options) as session:
        real_line.port_map(session.ports, line.path)
        terminal = session.terminal
        terminal.connect(line)
        before = e2e.cpu_seconds(terminal.process.pid)
        line.write_paced(stream, RATE, CHUNK)
        time.sleep(SETTLING_SECONDS)
        cpu = e2e.cpu_seconds(terminal.process.pid) - before
        terminal.check_alive()
        return cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--comline", required=True, help="the comline program")
    parser.add_argument("--driver", default="8250", choices=["pty", *real_line.DRIVERS])
    parser.add_argument("--seconds", type=float, default=20, help="how long the stream lasts")
    options = parser.parse_args()
    options.sim = None
    e2e.require_tools()
    stream = random.Random(1).randbytes(int(RATE * options.seconds))
    line = real_line.Line(options.driver)
    try:
        cat = plain_reader_cpu(line, stream)
        comline = comline_cpu(options, line, stream)
    except e2e.Failure as failure:
        e2e.print_failure("uart_cpu_e2e", failure)
        return 1
    finally:
        line.close()
    ratio = f"{comline / cat:.1f} times" if cat > 0 else "(cat took no measurable CPU)"
    print(f"{options.driver}: {len(stream)} bytes at {RATE} bytes/s, {CHUNK} at a time: comline {comline:.2f} CPU s, "
          f"cat {cat:.2f} CPU s; comline took {ratio} cat's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
