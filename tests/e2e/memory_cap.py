"""End-to-end: a flood that does not fit in comline's memory. At most one box is up at a time (the window's tests
check what it says); comline lives through it, and afterwards Disconnect, Connect and a reply work as ever."""
import subprocess
import sys
import time

import comline_e2e as e2e

# The address space comline may use, and a flood several times what is left of it for the log once the program
# itself and its libraries are in place (about 400 MB).
ADDRESS_SPACE = 1_500_000_000
FLOOD_SECONDS = 10


def boxes(terminal):
    """The windows of comline's other than its main one: the message boxes that are up."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "comline"], capture_output=True,
                           text=True, env=terminal.env()).stdout.split()
    return [window for window in found if window != terminal.window]


def close(terminal, box):
    """Checks that the box is comline's own (the memory box bears the program's name), then closes it with Return."""
    name = subprocess.run(["xdotool", "getwindowname", box], capture_output=True, text=True,
                          env=terminal.env()).stdout.strip()
    if name != "comline":
        raise e2e.Failure(f"a box named {name!r} came up")
    terminal.xdotool("windowfocus", "--sync", box)
    terminal.xdotool("key", "Return")
    e2e.wait_until(lambda: box not in boxes(terminal), 30, "the box to close")


def flood_beyond_memory(session):
    """Connect, flood for several times the memory left, close each box as it comes, then connect again and AT."""
    terminal = session.terminal
    device = session.device()
    terminal.connect(device)
    terminal.type_line(f"FLOOD {FLOOD_SECONDS}")
    closed = 0
    deadline = time.monotonic() + FLOOD_SECONDS + 120
    last_sent, still_since = -1, time.monotonic()
    # Until the device has ended its flood and the terminal has read all of it, and no box is up.
    while time.monotonic() - still_since < 2:
        if time.monotonic() > deadline:
            raise e2e.Failure("the flood did not end, or its boxes did not stop coming")
        terminal.check_alive()
        up = boxes(terminal)
        if len(up) > 1:
            raise e2e.Failure(f"{len(up)} boxes are up at once")
        if up:
            close(terminal, up[0])
            closed += 1
        sent = device.sent()
        if up or sent != last_sent or device.queued():
            last_sent, still_since = sent, time.monotonic()
        time.sleep(e2e.POLL)
    if not closed:
        raise e2e.Failure("no box said that bytes could not be shown: the flood fitted in memory")
    # The log now holds hundreds of megabytes, more than the clipboard can take under the cap: emptied first, as a
    # user may, it shows the reply alone.
    after_flood = terminal.rss_kib()
    terminal.disconnect(device.slave)
    terminal.clear_log()
    # An empty log cannot be copied to see that it is empty; the keys are handled within a second.
    time.sleep(1)
    emptied = terminal.rss_kib()
    terminal.connect(device)
    terminal.type_line("AT")
    e2e.wait_until(lambda: device.received().endswith(b"AT\r"), 30, "the device to receive AT")
    e2e.wait_until(lambda: terminal.log_lines() == ["AT", "4F 4B 0D 0A "], 60, "AT and its OK in the log")
    terminal.check_alive()
    print(f"{closed} boxes, one at a time; resident memory {after_flood // 1024} MiB after the flood, "
          f"{emptied // 1024} MiB with the log emptied")


def comline_path():
    return sys.argv[sys.argv.index("--comline") + 1]


if e2e.under_sanitizer(comline_path()):
    print("skipped: AddressSanitizer reserves more address space than the cap allows")
    sys.exit(e2e.SKIPPED)
e2e.run_test(flood_beyond_memory, launcher=["prlimit", f"--as={ADDRESS_SPACE}"])
