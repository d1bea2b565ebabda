"""Benchmark: the real comline window's memory, CPU and answering under a gapless flood of binary, 10 MB and 100 MB.

The window runs under Xvfb against comline-sim, which is asked for DUMP <n>: n bytes of its pseudo-random sequence,
binary, written without a gap as fast as the line takes them (its FLOOD sends text lines, so it does not serve here).
Each size in --megabytes (10 and 100 unless it says otherwise; DUMP sends 100 MB at the most) runs in a fresh session.
From before Enter until comline has fallen quiet after the last byte (under 5 % of a core over half a second: it has
shown all it read), the window owns the clipboard and is asked for it again and again with xclip; the window answers
only from its event loop, so the longest wait for an answer is the worst lag of that loop (the wait includes
starting xclip, whose usual time the median shows). The CPU seconds are comline's over that span, answering included.

Resident memory is taken before Enter (VmRSS), at the peak (VmHWM, the most the process has held since it started,
read once it has fallen quiet) and 10 s after that (VmRSS), all before the log is copied out, since a copy makes the
window hold the text once more. The log shows each byte as "XX ", so the shown text is 3 bytes per byte received.
Beside the figures stand the goals, as ratios: what stays resident per shown byte, (after - before) / shown, at most
1.2; the peak's growth per byte of the shown text and two copies of what was received, (peak - before) /
(shown + 2 x received), at most 1.0; the worst lag against 30 ms at 10 MB and 200 ms at 100 MB.

Last, whether every byte arrived: the log is copied out and compared byte for byte with the sequence, at 100 MB
too (300 MB of hex through the clipboard, twice until two copies agree: about 40 s on a loaded machine).

Prints one line of figures a size and asserts nothing.
Usage: python3 bench/flood_memory_e2e.py --comline build/main/comline --sim build/main/sim/comline-sim [--megabytes 10 100]
With taskset -c 0,1 in front it gives the figures for two cores.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import comline_e2e as e2e  # noqa: E402

MEGABYTE = 1_000_000
HEX_BYTES_PER_BYTE = 3
LARGEST_DUMP_MEGABYTES = 100
LAG_GOALS_MS = {10: 30, 100: 200}
RETAINED_GOAL = 1.2
PEAK_GOAL = 1.0
SETTLED_SECONDS = 10
# Quiet: under 5 % of a core over half a second. Showing a delivery keeps the GUI thread busy throughout, and
# answering the probe costs the idle window under 2 % of a core (measured).
QUIET_SPAN = 0.5
QUIET_SHARE = 0.05
# The link reads about half a megabyte a second from a pseudo-terminal; the allowances leave room for a machine
# several times slower.
READ_SECONDS_PER_MEGABYTE = 12
SHOW_SECONDS_PER_MEGABYTE = 3


def dump_megabytes(text):
    megabytes = int(text)
    if not 1 <= megabytes <= LARGEST_DUMP_MEGABYTES:
        raise argparse.ArgumentTypeError(f"a size is 1 to {LARGEST_DUMP_MEGABYTES} MB")
    return megabytes


def extra_arguments(parser):
    parser.add_argument("--megabytes", type=dump_megabytes, nargs="+", default=[10, 100],
                        help="the sizes of the floods, each in a fresh session")


def is_quiet(pid):
    before = e2e.cpu_seconds(pid)
    time.sleep(QUIET_SPAN)
    return e2e.cpu_seconds(pid) - before < QUIET_SPAN * QUIET_SHARE


def megabytes_of(kib):
    return kib * 1024 / MEGABYTE


def content_check(terminal, count):
    """Whether the log holds the dump byte for byte."""
    dumps = e2e.dumps_in_log(terminal.log_lines(), count)
    return "every byte in the log" if dumps == [e2e.sequence(count)] else "LOG DIFFERS FROM WHAT WAS SENT"


def lag_figures(waits, megabytes):
    worst = max(waits) * 1000
    goal = LAG_GOALS_MS.get(megabytes)
    against = f"{worst / goal:.2f} of the {goal} ms goal" if goal else "no goal at this size"
    return (f"worst event-loop lag {worst:.0f} ms ({against}), median probe {statistics.median(waits) * 1000:.0f} ms "
            f"over {len(waits)} requests")


def measure(session, megabytes):
    """Floods the window with binary and prints its answering, CPU and memory, and whether every byte arrived."""
    count = megabytes * MEGABYTE
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    pid = terminal.process.pid
    line = f"DUMP {count}"
    terminal.xdotool("type", "--delay", "1", line)
    terminal.own_clipboard(line)

    before = megabytes_of(terminal.rss_kib())
    cpu_before = e2e.cpu_seconds(pid)
    with e2e.ClipboardProbe(terminal) as probe:
        e2e.read_dump(terminal, device, count, session.deadline(60 + READ_SECONDS_PER_MEGABYTE * megabytes))
        e2e.wait_until(lambda: is_quiet(pid), session.deadline(60 + SHOW_SECONDS_PER_MEGABYTE * megabytes),
                       "comline to fall quiet after the flood")
    shown_at = time.monotonic()
    cpu = e2e.cpu_seconds(pid) - cpu_before
    peak = megabytes_of(terminal.peak_rss_kib())
    time.sleep(max(0.0, shown_at + SETTLED_SECONDS - time.monotonic()))
    after = megabytes_of(terminal.rss_kib())
    terminal.check_alive()

    received = device.sent() - device.queued()
    shown = HEX_BYTES_PER_BYTE * received / MEGABYTE
    arrived = content_check(terminal, count)
    print(f"real comline, {megabytes} MB of binary from comline-sim: {lag_figures(probe.waits, megabytes)}; "
          f"{cpu:.2f} CPU s; resident {before:.1f} MB before, peak {peak:.1f} MB, {after:.1f} MB {SETTLED_SECONDS} s "
          f"after; shown {shown:.1f} MB; (after - before) / shown {(after - before) / shown:.2f} "
          f"(goal <= {RETAINED_GOAL}); (peak - before) / (shown + 2 x received) "
          f"{(peak - before) / (shown + 2 * received / MEGABYTE):.2f} (goal <= {PEAK_GOAL}); {arrived}")


e2e.run_test(measure, extra_arguments, parts=lambda options: [(megabytes,) for megabytes in options.megabytes])
