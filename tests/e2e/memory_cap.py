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
# On a busy machine a flood brought 14 MB/s (measured), so that it took three 10 s floods to use up the memory
# left; thirty leave room for a machine ten times slower.
MAX_FLOODS = 30


def close(terminal, box):
    """Checks that the box is comline's own (the memory box bears the program's name), then closes it with Return."""
    name = subprocess.run(["xdotool", "getwindowname", box], capture_output=True, text=True,
                          env=terminal.env()).stdout.strip()
    if name != "comline":
        raise e2e.Failure(f"a box named {name!r} came up")
    terminal.xdotool("windowfocus", "--sync", box)
    terminal.xdotool("key", "Return")
    e2e.wait_until(lambda: box not in terminal.boxes(), 30, "the box to close")


def flood_once(terminal, device):
    """One flood, its boxes closed as they come; returns how many came, once the device has ended its flood and the
    terminal has read all of it, and no box is up."""
    terminal.type_line(f"FLOOD {FLOOD_SECONDS}")
    closed = 0
    deadline = time.monotonic() + FLOOD_SECONDS + 120
    last_sent, still_since = -1, time.monotonic()
    while time.monotonic() - still_since < 2:
        if time.monotonic() > deadline:
            raise e2e.Failure("the flood did not end, or its boxes did not stop coming")
        terminal.check_alive()
        up = terminal.boxes()
        if len(up) > 1:
            raise e2e.Failure(f"{len(up)} boxes are up at once")
        if up:
            close(terminal, up[0])
            closed += 1
        sent = device.sent()
        if up or sent != last_sent or device.queued():
            last_sent, still_since = sent, time.monotonic()
        time.sleep(e2e.POLL)
    return closed


def flood_beyond_memory(session):
    """Connect, flood until memory runs out, close each box as it comes, then connect again and AT."""
    terminal = session.terminal
    device = session.device()
    terminal.connect(device)
    # How much a flood brings depends on how fast the machine is: the log keeps every flood, so floods follow one
    # another until the memory left is used up.
    closed = floods = 0
    while not closed:
        if floods == MAX_FLOODS:
            raise e2e.Failure(f"no box said that bytes could not be shown: {floods} floods fitted in memory")
        closed = flood_once(terminal, device)
        floods += 1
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
    print(f"{closed} boxes, one at a time, in flood {floods}; resident memory {after_flood // 1024} MiB after the "
          f"floods, {emptied // 1024} MiB with the log emptied")


def comline_path():
    return sys.argv[sys.argv.index("--comline") + 1]


if e2e.under_sanitizer(comline_path()):
    print("skipped: AddressSanitizer reserves more address space than the cap allows")
    sys.exit(e2e.SKIPPED)
e2e.run_test(flood_beyond_memory, launcher=["prlimit", f"--as={ADDRESS_SPACE}"])
