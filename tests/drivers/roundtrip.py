#!/usr/bin/env python3
"""Checks that every byte value crosses each driver's port both ways, with both ends raw at 115200.

Runs inside the guest: bash tests/drivers/vm.sh -- python3 tests/drivers/roundtrip.py
Prints a line a direction and exits 1 if any direction lost, changed or added a byte.
"""
import os
import select
import sys
import termios
import time

import real_line

PORTS = [(name, variable, variable + "_FAR") for name, variable in real_line.DRIVERS.items()]
PAYLOAD = bytes(range(256)) * 4
DEADLINE_S = 20


def open_raw(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    real_line.make_raw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)
    return fd


def send(source, sink, payload):
    """Writes the payload into source while reading sink; returns what sink gave before the deadline, and the
    seconds it took to give as many bytes as were sent."""
    received = bytearray()
    pending = memoryview(payload)
    started = time.monotonic()
    while len(received) < len(payload) and time.monotonic() < started + DEADLINE_S:
        readable, writable, _ = select.select([sink], [source] if pending else [], [], 0.1)
        if writable:
            pending = pending[os.write(source, pending):]
        if readable:
            received += os.read(sink, 4096)
    seconds = time.monotonic() - started
    # Anything past the payload would be a byte the line added: give it a moment to arrive.
    if select.select([sink], [], [], 0.3)[0]:
        received += os.read(sink, 4096)
    return bytes(received), seconds


def first_difference(expected, got):
    for index, (a, b) in enumerate(zip(expected, got)):
        if a != b:
            return f"byte {index}: sent 0x{a:02x}, got 0x{b:02x}"
    return f"sent {len(expected)} bytes, got {len(got)}"


def main():
    failed = False
    for name, node_variable, far_variable in PORTS:
        node, far = open_raw(os.environ[node_variable]), open_raw(os.environ[far_variable])
        for label, source, sink in ((f"{name} -> far", node, far), (f"far -> {name}", far, node)):
            got, seconds = send(source, sink, PAYLOAD)
            if got == PAYLOAD:
                print(f"{label}: {len(got)} bytes intact in {seconds:.2f} s")
            else:
                failed = True
                print(f"{label}: FAILED, {first_difference(PAYLOAD, got)}")
        os.close(node)
        os.close(far)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
