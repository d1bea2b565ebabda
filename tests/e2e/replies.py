"""End-to-end: a line typed into the window reaches the device with CR, and the device's reply shows as one log line."""
import comline_e2e as e2e

# Typed line, the log afterwards (typed line first, then the reply as shown), what the device received.
CASES = {
    "at": ("AT", ["AT", "4F 4B 0D 0A "], b"AT\r"),
    "hello": ("HELLO", ["HELLO", "Hello"], b"HELLO\r"),
}


def choose_case(parser):
    parser.add_argument("--case", required=True, choices=sorted(CASES))


def typed_line_and_reply(session):
    """Type one line and Enter while connected to the device."""
    typed, log, received = CASES[session.options.case]
    device = session.device()
    terminal = session.terminal
    terminal.connect(device)
    terminal.type_line(typed)
    e2e.wait_until(lambda: device.received() == received, session.deadline(10), f"the device to receive {received!r}")
    e2e.wait_until(lambda: terminal.log_lines()[-1:] == log[-1:], session.deadline(10), f"the line {log[-1]!r}")
    lines = terminal.log_lines()
    if lines != log:
        raise e2e.Failure(f"log is {lines!r}, expected {log!r}")
    if device.received() != received:
        raise e2e.Failure(f"device received {device.received()!r}, expected {received!r}")


e2e.run_test(typed_line_and_reply, choose_case)
