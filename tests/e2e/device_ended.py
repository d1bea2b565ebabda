"""End-to-end: the device ends while connected and mid-transfer; comline lives on, and a new device on COM5 works."""
import time

import comline_e2e as e2e


def device_ended_while_connected(session):
    """SIGTERM the device during a dump, Disconnect, start a new device, Connect, AT."""
    terminal = session.terminal
    first = session.device()
    terminal.connect(first)
    terminal.type_line("DUMP 5000000")
    e2e.wait_until(lambda: first.sent() > 100_000, session.deadline(20), "the dump to be under way")
    first.terminate()
    # The hung-up line makes every later wait on it return at once: give the link many ticks to trip over it.
    watch_until = time.monotonic() + 2
    while time.monotonic() < watch_until:
        terminal.check_alive()
        time.sleep(e2e.POLL)
    terminal.disconnect(first.slave)

    second = session.device()
    terminal.connect(second)
    terminal.type_line("AT")
    e2e.wait_until(lambda: second.received() == b"AT\r", session.deadline(10), "the new device to receive AT")
    e2e.wait_until(lambda: terminal.log_lines()[-2:] == ["AT", "4F 4B 0D 0A "], session.deadline(10),
                   "the new device's OK in the log")
    terminal.check_alive()


e2e.run_test(device_ended_while_connected)
