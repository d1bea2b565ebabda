"""End-to-end: whatever ends comline (the display going away, a stop signal), it ends within seconds, with a status,
one line on standard error saying why and no crash, and the port is free for another program at once."""
import fcntl
import os
import signal

import comline_e2e as e2e

# What ends the program, whether it is connected first, whether the device floods it then, the status it ends with
# (a negative one is the signal it ended by) and the start of its line on standard error.
CASES = {
    "display_at_rest": ("display", False, False, 1, "comline: the display went away: "),
    "display_connected": ("display", True, False, 1, "comline: the display went away: "),
    "sigterm_mid_flood": (signal.SIGTERM, True, True, -signal.SIGTERM, "comline: ended by SIGTERM"),
    "sighup_mid_flood": (signal.SIGHUP, True, True, -signal.SIGHUP, "comline: ended by SIGHUP"),
    "sigint_mid_flood": (signal.SIGINT, True, True, -signal.SIGINT, "comline: ended by SIGINT"),
}


def choose_case(parser):
    parser.add_argument("--case", required=True, choices=sorted(CASES))


def port_is_free(device):
    """The port opens and locks at once, as comline itself opens a port."""
    fd = os.open(device.slave, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        return False
    finally:
        os.close(fd)
    return True


def ended(session):
    """End the program one way, then check how it ended."""
    how, connected, flooded, status, reason = CASES[session.options.case]
    terminal = session.terminal
    device = session.device()
    if connected:
        terminal.connect(device)
        terminal.type_line("AT")
        e2e.wait_until(lambda: terminal.log_lines()[-1:] == ["4F 4B 0D 0A "], session.deadline(10), "the OK")
    if flooded:
        terminal.type_line("FLOOD 120")
        e2e.wait_until(lambda: device.sent() > 5_000_000, session.deadline(20), "the flood to be under way")
    if how == "display":
        os.kill(session.display.process.pid, signal.SIGKILL)
    else:
        terminal.process.send_signal(how)
    e2e.wait_until(lambda: terminal.process.poll() is not None, session.deadline(10), "comline to end")

    e2e.check_ended(terminal.process.returncode, terminal.error_output(), status, reason)
    if not port_is_free(device):
        raise e2e.Failure("the port is still locked after comline ended")


e2e.run_test(ended, choose_case)
