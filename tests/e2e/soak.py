"""Soak run: the real comline window against comline-sim for some minutes of random traffic, reconnects and restarts."""
# Every so often the run stops the device, lets the terminal read all it sent, copies the log, checks that part
# against what the device sent and the lines typed, and empties the log, so that long runs stay small and the
# memory figures show whether anything but the log grows.
import random
import sys
import time

import comline_e2e as e2e

ECHO_LETTERS = "abcdefghijklmnopqrstuvwxyz .,:;!?-_=+/()[]<>@#$%&*'"
MAX_DUMP = 200_000
# No new dump while the device still has this much to send, so that the device never runs far ahead of the link.
MAX_BACKLOG = 300_000
CHECKPOINT_SECONDS = 15
# The bound on memory: what the program had at start, a constant, and a multiple of the largest log it held
# (its text, the index of its rows, and a copy on the clipboard in Qt's 16-bit characters).
MEMORY_CONSTANT_KIB = 64 * 1024
MEMORY_PER_LOG_BYTE = 8
SANITIZER_COUNT_SLACK = 256
# AddressSanitizer keeps freed memory in quarantine (256 MB by default) and shadows all of it.
SANITIZER_CONSTANT_KIB = 768 * 1024


BYTES_CHECK = "every byte sent is in the log, in order"
DEVICES_CHECK = "no descriptor of a device left after a disconnect"
GROWTH_CHECK = "descriptors after each disconnect no more than after the first"


class Cursor:
    """How far into a device's stream the log has been matched."""

    def __init__(self, position):
        self.position = position
        self.error = ""


def first_difference(one, other):
    return next((i for i, (a, b) in enumerate(zip(one, other)) if a != b), min(len(one), len(other)))


class DeviceRecord:
    """One device's life: what was typed to it, what it sent, and how much of that the log has shown."""

    def __init__(self, device):
        self.device = device
        self.typed = []
        self.position = 0
        self.disconnects = 0
        self.arrived = None
        self.clean = False

    def expected(self):
        return b"".join(e2e.reply(command) for command in e2e.device_commands(self.device.received()))

    def typed_bytes(self):
        return b"".join(line.encode() + b"\r" for line in self.typed)

    def backlog(self):
        sent = self.device.sent()
        return sum(len(e2e.reply(line.encode())) for line in self.typed) - sent


class Checks:
    def __init__(self):
        self.results = {}

    def record(self, name, passed, detail=""):
        if name not in self.results or self.results[name][0]:
            self.results[name] = (passed, detail)

    def fail(self, name, detail):
        self.record(name, False, detail)


class Soak:
    def __init__(self, session, seconds, rng):
        self.session = session
        self.terminal = session.terminal
        self.seconds = seconds
        self.rng = rng
        self.checks = Checks()
        self.records = [DeviceRecord(session.device())]
        self.current = 0
        self.connected = False
        self.pending_typed = []
        self.typed_count = 0
        self.reconnects = 0
        self.restarts = 0
        self.bytes_checked = 0
        self.fd_baseline = None
        self.fd_counts = []
        self.rss_start = self.terminal.rss_kib()
        self.rss_peak = self.rss_start
        self.largest_log = 0
        self.started = time.monotonic()
        # A sanitized device's runtime writes a few bytes of its own now and then (UBSan probes memory through a
        # pipe), which its count of bytes written takes in: then that count is only an upper bound.
        self.count_slack = SANITIZER_COUNT_SLACK if e2e.under_sanitizer(session.options.sim) else 0

    @property
    def record(self):
        return self.records[-1]

    def deadline(self, seconds):
        return self.session.deadline(seconds)

    def sample(self):
        self.terminal.check_alive()
        self.rss_peak = max(self.rss_peak, self.terminal.rss_kib())
        self.fd_counts.append(len(self.terminal.descriptors()))

    # Actions.
    def type_line(self):
        line = self.random_line()
        self.terminal.type_line(line)
        self.pending_typed.append(line)
        self.typed_count += 1
        if self.connected:
            self.record.typed.append(line)

    def random_line(self):
        choice = self.rng.random()
        if choice < 0.35 and self.connected and self.record.backlog() < MAX_BACKLOG:
            return f"DUMP {self.rng.randint(1, MAX_DUMP)}"
        if choice < 0.7:
            text = "".join(self.rng.choice(ECHO_LETTERS) for _ in range(self.rng.randint(1, 30)))
            return "ECHO " + text
        return self.rng.choice(["AT", "HELLO", "ATI"])

    def connect(self):
        self.terminal.connect(self.record.device)
        self.connected = True

    def disconnect(self):
        """Disconnects, then checks what a leak of descriptors would show: one of a device still open, or more open
        than at the first disconnect. Not a count that each disconnect must come back to: the toolkit opens and
        closes descriptors of its own (a thread's wake-up among them) as it goes."""
        self.record.disconnects += 1
        self.terminal.disconnect(self.record.device.slave)
        self.connected = False
        devices = {record.device.slave for record in self.records}
        held = [path for path in self.terminal.descriptors() if path in devices]
        if held:
            self.checks.fail(DEVICES_CHECK, f"after disconnect {sum(r.disconnects for r in self.records)}: {held}")
        if self.fd_baseline is None:
            self.fd_baseline = len(self.terminal.descriptors())
        try:
            e2e.wait_until(lambda: len(self.terminal.descriptors()) <= self.fd_baseline, self.deadline(10),
                           "the descriptors to come down to the first disconnect's count")
        except e2e.Failure:
            self.checks.fail(GROWTH_CHECK,
                             f"{len(self.terminal.descriptors())} open after a disconnect, {self.fd_baseline} after "
                             "the first")
        self.fd_counts.append(len(self.terminal.descriptors()))

    def toggle(self):
        if self.connected:
            self.disconnect()
        else:
            self.connect()
            self.reconnects += 1

    def restart_device(self, clean):
        """The device goes, cleanly once it has sent everything, or at once in mid-flow; a new one takes COM5."""
        self.end_device(clean)
        self.records.append(DeviceRecord(self.session.device()))
        self.restarts += 1
        self.connect()

    def end_device(self, clean):
        """The log is checked up to the device's last byte, which fixes where the next device's bytes begin."""
        record = self.record
        self.ensure_log_not_empty()
        if clean:
            # A closed port reads nothing, and a device with more to send than the line holds would wait for it.
            if not self.connected:
                self.connect()
            self.wait_typed_received(record)
            self.wait_all_sent(record)
        self.checkpoint(resume=False)
        record.arrived = record.position
        record.clean = clean
        if clean:
            self.disconnect()
            record.device.terminate()
        else:
            record.device.kill()
            self.disconnect()

    def end_run(self):
        """The last device sends all it was asked for; the last check of the log; the device ends cleanly."""
        self.end_device(clean=True)

    def wait_all_sent(self, record):
        """Until the device has sent its replies and gone quiet (a sanitized device's count runs a little high)."""
        last = [None, time.monotonic()]

        def quiet():
            sent = record.device.sent()
            if sent != last[0]:
                last[:] = [sent, time.monotonic()]
            return sent >= len(record.expected()) and time.monotonic() - last[1] > 0.5

        e2e.wait_until(quiet, self.deadline(60), "the device to send all its replies")

    def wait_typed_received(self, record):
        try:
            e2e.wait_until(lambda: record.device.received() == record.typed_bytes(), self.deadline(20),
                           "the device to receive every typed line")
        except e2e.Failure:
            self.checks.fail("typed lines reached the device",
                             f"device {self.records.index(record) + 1} received {record.device.received()[-200:]!r}")

    # Checking the log.
    def checkpoint(self, resume=True):
        """Stops the device, waits until the log shows all it sent, checks that part of the log and empties it."""
        if not self.connected:
            self.connect()
        self.ensure_log_not_empty()
        device = self.record.device
        self.wait_typed_received(self.record)
        sent = device.pause_and_drain(self.deadline(60))
        try:
            deadline = time.monotonic() + self.deadline(30)
            while True:
                lines = self.terminal.log_lines()
                outcome = self.check_lines(lines, sent)
                if outcome is None or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            self.commit(outcome, lines)
            self.terminal.clear_log()
        finally:
            if resume:
                device.resume()

    def ensure_log_not_empty(self):
        """An empty log puts nothing on the clipboard, which looks like a copy that failed: type a line first."""
        if not self.pending_typed:
            if not self.connected:
                self.connect()
            self.type_line()

    def check_lines(self, lines, sent):
        """None if the lines are what the log should show now; else what is wrong. Changes no record."""
        typed = list(self.pending_typed)
        cursors = [Cursor(record.position) for record in self.records]
        expected = [record.expected() for record in self.records]
        current = self.current
        for number, line in enumerate(lines, 1):
            if typed and line == typed[0]:
                typed.pop(0)
                continue
            data = e2e.decode_line(line)
            while data:
                if current >= len(self.records):
                    return f"line {number}: bytes after the last device's: {line[:60]!r}"
                record, cursor = self.records[current], cursors[current]
                end = len(expected[current]) if record.arrived is None else record.arrived
                if cursor.position >= end and record.arrived is not None:
                    current += 1
                    continue
                if cursor.position >= end:
                    return f"line {number}: device {current + 1} sent only {end} bytes, the log shows more"
                data = self.consume(data, expected[current][:end], cursor, record)
                if data is None:
                    return f"line {number}: device {current + 1}: {cursor.error}"
        if typed:
            return f"typed line {typed[0]!r} not in the log"
        ends = [record.arrived for record in self.records[:-1]] + [sent]
        for index, (record, cursor, end) in enumerate(zip(self.records, cursors, ends)):
            if not end - self.count_slack <= cursor.position <= end:
                return f"device {index + 1}: the log shows up to its byte {cursor.position} of the {end} it sent"
        self.pending_cursors = cursors
        return None

    @staticmethod
    def consume(data, stream, cursor, record):
        """Matches data against the device's stream at the cursor; returns what is left for later devices."""
        piece = data[:len(stream) - cursor.position]
        if not piece:
            cursor.error = f"the log shows more than the {len(stream)} bytes of its replies"
            return None
        sent = stream[cursor.position:cursor.position + len(piece)]
        at = first_difference(piece, sent)
        cursor.position += at
        if at == len(piece):
            return data[at:]
        cursor.error = f"differs at its byte {cursor.position} ({record.disconnects} disconnects before): " \
                       f"log {data[at:at + 12].hex(' ')}, sent {sent[at:at + 12].hex(' ')}"
        return None

    def commit(self, outcome, lines):
        self.largest_log = max(self.largest_log, sum(len(line) + 1 for line in lines))
        if outcome is not None:
            self.checks.fail(BYTES_CHECK, outcome)
            self.checks.fail("typed lines shown in the log", outcome)
            # What follows in the log would be measured against the wrong place: stop checking.
            raise e2e.Failure(outcome)
        for record, cursor in zip(self.records, self.pending_cursors):
            self.bytes_checked += cursor.position - record.position
            record.position = cursor.position
        self.current = len(self.records) - 1
        self.pending_typed = []

    # The run.
    def run(self):
        started = self.started
        next_checkpoint = started + CHECKPOINT_SECONDS
        self.connect()
        while time.monotonic() - started < self.seconds:
            self.random_action()
            self.sample()
            if time.monotonic() > next_checkpoint:
                self.checkpoint()
                next_checkpoint = time.monotonic() + CHECKPOINT_SECONDS
            time.sleep(self.rng.uniform(0.05, 0.5))
        self.end_run()
        self.sample()

    def random_action(self):
        choice = self.rng.random()
        if choice < 0.75:
            self.type_line()
        elif choice < 0.92:
            self.toggle()
        else:
            self.restart_device(clean=self.rng.random() < 0.5)

    def final_checks(self):
        checks = self.checks
        checks.record(BYTES_CHECK, True)
        checks.record("typed lines shown in the log", True)
        for number, record in enumerate(self.records, 1):
            if record.device.received() != record.typed_bytes():
                checks.fail("typed lines reached the device", f"device {number}")
        checks.record("typed lines reached the device", True)
        for number, record in enumerate(self.records, 1):
            if record.clean and record.arrived != len(record.expected()):
                checks.fail("devices that ended cleanly sent everything",
                            f"device {number}: {record.arrived} of {len(record.expected())}")
        checks.record("devices that ended cleanly sent everything", True)
        checks.record("run completed", True)
        checks.record("comline alive throughout", self.terminal.process.poll() is None)
        checks.record(DEVICES_CHECK, self.fd_baseline is not None)
        checks.record(GROWTH_CHECK, self.fd_baseline is not None)
        constant = SANITIZER_CONSTANT_KIB if self.terminal.sanitized else MEMORY_CONSTANT_KIB
        bound = self.rss_start + constant + MEMORY_PER_LOG_BYTE * self.largest_log // 1024
        checks.record("memory within the log's own growth", self.rss_peak <= bound,
                      f"peak {self.rss_peak} KiB, bound {bound} KiB")

    def report(self):
        print(f"minutes run: {(time.monotonic() - self.started) / 60:.2f}")
        print(f"bytes checked: {self.bytes_checked}")
        disconnects = sum(record.disconnects for record in self.records)
        print(f"disconnects: {disconnects}")
        print(f"lines typed: {self.typed_count}")
        print(f"reconnects: {self.reconnects}")
        print(f"device restarts survived: {self.restarts}")
        print(f"largest log: {self.largest_log} bytes of text")
        print(f"RSS: {self.rss_start} KiB at start, peak {self.rss_peak} KiB")
        print(f"fd count: min {min(self.fd_counts)}, max {max(self.fd_counts)}, {self.fd_baseline} at the first "
              "disconnect")
        passed = failed = 0
        for name, (ok, detail) in self.checks.results.items():
            print(f"{'PASS' if ok else 'FAIL'}: {name}{'' if ok or not detail else ': ' + detail}")
            passed += ok
            failed += not ok
        print(f"soak: {passed} passed, {failed} failed")
        return failed == 0


def soak_arguments(parser):
    parser.add_argument("--minutes", type=float, default=1)
    parser.add_argument("--seed", type=int, default=None, help="random seed (printed, so a run can be repeated)")


def main():
    e2e.require_tools()
    options = e2e.arguments(__doc__, soak_arguments)
    seed = options.seed if options.seed is not None else random.randrange(1 << 32)
    print(f"seed: {seed}")
    try:
        with e2e.Session(options) as session:
            soak = Soak(session, options.minutes * 60, random.Random(seed))
            try:
                soak.run()
            except e2e.Failure as failure:
                soak.checks.fail("run completed", str(failure))
            soak.final_checks()
            passed = soak.report()
    except e2e.Failure as failure:
        e2e.print_failure("soak", failure)
        sys.exit(1)
    sys.exit(0 if passed else 1)


main()
