"""End-to-end: Connect with no device on COM5 shows the "Com Error" box; after it is closed the program goes on."""
import subprocess

import comline_e2e as e2e


def error_boxes(terminal):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Com Error"], capture_output=True,
                          text=True, env=terminal.env()).stdout.split()


def missing_port(session):
    """Connect with no device, close the box with Return, then connect to a device that has come up."""
    terminal = session.terminal
    terminal.click(e2e.CONNECT_BUTTON)
    box = e2e.wait_until(lambda: error_boxes(terminal), session.deadline(10), 'the "Com Error" box')[0]
    terminal.xdotool("windowfocus", "--sync", box)
    terminal.xdotool("key", "Return")
    e2e.wait_until(lambda: not error_boxes(terminal), session.deadline(10), 'the "Com Error" box to close')
    terminal.check_alive()

    # Still disconnected, so the same button connects once a device is there.
    device = session.device()
    terminal.connect(device)
    terminal.type_line("AT")
    e2e.wait_until(lambda: device.received() == b"AT\r", session.deadline(10), "the device to receive AT")
    e2e.wait_until(lambda: terminal.log_lines() == ["AT", "4F 4B 0D 0A "], session.deadline(10), "AT and its OK")


e2e.run_test(missing_port)
