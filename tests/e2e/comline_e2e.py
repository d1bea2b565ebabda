"""Drives the real comline window under Xvfb against comline-sim, for the end-to-end tests and the soak run."""
# Qt's offscreen platform takes no input from outside the process, so the real window runs on a virtual X
# display (Xvfb) where xdotool can click and type into it and xclip can read what it puts on the clipboard.
# There is no window manager: the window is found by its class and focused directly, and positions are the
# design's client coordinates.

import argparse
import contextlib
import ctypes
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

CONNECT_BUTTON = (1106, 18)
LOG_AREA = (577, 167)
INPUT_LINE = (585, 312)
PORT = 5

# Every wait polls at 50 ms or more, far from the link's 5 ms read interval.
POLL = 0.05
# How long a child may take to end once told to, and a short-lived tool (xdotool, xclip) to finish.
ENDING_SECONDS = 30
TOOL_SECONDS = 60


class Failure(Exception):
    """A check that did not hold; the test prints it and fails."""


def end_with_parent():
    """Run in a child before it starts: the child gets SIGTERM when the test ends without cleaning up (killed)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start(words, **options):
    """Starts a long-lived child in a process group of its own, which end_process ends with it."""
    return subprocess.Popen(words, process_group=0, preexec_fn=end_with_parent, **options)


def has_ended(process):
    """True once the child has ended. It is left unreaped (a zombie) so that its process group's number cannot be
    taken by another process before end_process has swept the group."""
    if process.returncode is not None:
        return True
    return os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def end_process(process, name, how=signal.SIGTERM):
    """Ends a child from start() and whatever is left in its process group.

    Sends the signal, waits a bounded time, then kills the whole group; fails naming the process if it had not
    ended by itself by then, so that a process that hangs on its way out fails the test instead of hanging it."""
    if not has_ended(process):
        os.kill(process.pid, how)
    deadline = time.monotonic() + ENDING_SECONDS
    while not has_ended(process) and time.monotonic() < deadline:
        time.sleep(POLL)
    stuck = not has_ended(process)
    if process.returncode is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
    try:
        process.wait(ENDING_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure(f"{name} (pid {process.pid}) did not end even when killed") from None
    if stuck:
        raise Failure(f"{name} (pid {process.pid}) did not end within {ENDING_SECONDS} s of "
                      f"{signal.Signals(how).name}: killed it and its process group")


@contextlib.contextmanager
def ended_on_failure(close):
    """For a start that waits for its child to be ready: if the wait fails, the child is ended before the failure
    goes on, rather than left to run until the test exits."""
    try:
        yield
    except BaseException:
        close()
        raise


class Repeating:
    """Runs step() again and again in a thread of its own, `pause` seconds apart, while the block lasts."""

    def __init__(self, step, pause):
        self.step = step
        self.pause = pause
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._run)

    def _run(self):
        while not self.stopping.is_set():
            self.step()
            time.sleep(self.pause)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()
        return False


def run_tool(words, env, seconds=TOOL_SECONDS, **options):
    """Runs a short-lived tool to its end; fails naming it if it has not ended within the deadline (then killed)."""
    try:
        return subprocess.run(words, env=env, timeout=seconds, **options)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(words[:2])} did not end within {seconds} s: killed") from None


def wait_until(condition, seconds, what):
    """Polls condition until it returns something true, or fails after the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(POLL)


# What a sanitizer or the C++ runtime prints when the program fails on its way out: the status alone cannot tell, as a
# sanitizer's report ends the program with status 1, the status the display going away gives.
FAULT_REPORTS = ("Sanitizer", "runtime error:", "terminate called")


def check_ended(returncode, errors, status, reason):
    """The program ended with the status (a negative one is the signal it ended by), said once on standard error why
    (a line that starts with reason), and reported no fault."""
    if returncode != status:
        raise Failure(f"comline ended with status {returncode}, not {status}: {errors}")
    said = [line for line in errors.splitlines() if line.startswith("comline:")]
    if len(said) != 1 or not said[0].startswith(reason):
        raise Failure(f"standard error is to say once why comline ended ({reason}...), and says: {errors}")
    faults = [line for line in errors.splitlines() if any(report in line for report in FAULT_REPORTS)]
    if faults:
        raise Failure(f"comline reported a fault as it ended: {faults[0]}")


TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time a process has used so far, user and system, from /proc."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def under_sanitizer(program):
    """True if the program was built with AddressSanitizer, which makes it slower and hungrier."""
    with open(program, "rb") as binary:
        return b"__asan_init" in binary.read()


def arguments(description, extra=None):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--comline", required=True, help="the comline program")
    parser.add_argument("--sim", required=True, help="the comline-sim program")
    if extra:
        extra(parser)
    return parser.parse_args()


# The status ctest counts as a skip.
SKIPPED = 77
TOOLS = ("Xvfb", "xdotool", "xclip")


def require_tools():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print(f"skipped: needs {', '.join(missing)} (scripts/deps.sh installs them)")
        sys.exit(SKIPPED)


def run_test(body, extra_arguments=None, launcher=(), parts=lambda options: [()]):
    """Runs the test body in a fresh session; prints the outcome and exits with its status. The launcher's words
    come before comline's path when it starts (prlimit and its options, say). Given parts (a function of the options
    that lists argument tuples), the body runs once for each, in a fresh session each time, with them after the
    session."""
    name = os.path.basename(sys.argv[0])
    require_tools()
    try:
        options = arguments(body.__doc__, extra_arguments)
        for part in parts(options):
            with Session(options, launcher) as session:
                body(session, *part)
    except Failure as failure:
        print_failure(name, failure)
        sys.exit(1)
    print(f"{name}: passed")


def print_failure(name, failure):
    """Prints the first failure, then those that happened while handling it, in order (a test that failed, then a
    process that would not end when the session closed)."""
    chain = []
    while failure is not None:
        chain.insert(0, failure)
        failure = failure.__cause__ or (None if failure.__suppress_context__ else failure.__context__)
    for number, each in enumerate(chain):
        text = each if isinstance(each, Failure) else repr(each)
        print(f"{name}: FAILED: {text}" if number == 0 else f"{name}: and then: {text}")


# The DUMP sequence: word w is the splitmix64 finaliser of w plus the seed; byte i is byte i % 8 of word i // 8,
# least significant first.
SEED = 0x636F6D6C696E6531
MASK = (1 << 64) - 1


def sequence_word(word):
    x = (word + SEED) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


_sequence = bytearray()


def sequence(count):
    """The first count bytes of the DUMP sequence."""
    words = (count + 7) // 8
    have = len(_sequence) // 8
    if words > have:
        _sequence.extend(struct.pack(f"<{words - have}Q", *(sequence_word(w) for w in range(have, words))))
    return bytes(_sequence[:count])


IDENTIFICATION = b"comline-sim simulated device\r\nversion 1\r\ncommands: AT ATI HELLO ECHO DUMP FLOOD\r\n"


def reply(command):
    """What the device sends back for one command line, for the commands the tests type."""
    word, _, argument = command.partition(b" ")
    word = word.upper()
    if word == b"ECHO":
        return argument
    if word == b"DUMP":
        return sequence(int(argument))
    return {b"AT": b"OK\r\n", b"ATI": IDENTIFICATION + b"OK\r\n", b"HELLO": b"Hello"}.get(word, b"ERROR\r\n")


def dumps_in_log(lines, count):
    """The bytes of each DUMP of count bytes in the log: the hex lines after each typed DUMP line, joined."""
    dumps = []
    for line in lines:
        if line == f"DUMP {count}":
            dumps.append(bytearray())
        elif dumps:
            data = hex_bytes(line)
            if data is None:
                raise Failure(f"log line is not hex: {line[:80]!r}")
            dumps[-1].extend(data)
    return dumps


def device_commands(received):
    """The command lines in what the device received: cut at CR or LF, CR LF counting once, empty lines dropped."""
    return [line for line in re.split(rb"\r\n|\r|\n", received) if line]


def hex_bytes(line):
    """The bytes of a line in the log's hexadecimal form (upper-case pairs, a space after each), else None."""
    try:
        data = bytes.fromhex(line)
    except ValueError:
        return None
    return data if data and line == data.hex(" ").upper() + " " else None


def printable(data):
    return all(32 <= byte <= 127 for byte in data)


def decode_line(line):
    """The bytes a log line shows: hexadecimal pairs when any byte was outside 32..127, else the text itself."""
    data = hex_bytes(line)
    if data is not None and not printable(data):
        return data
    return line.encode("latin-1")


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self, workdir):
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets when its last client leaves (the readiness probe below), and a
        # client that connects during the reset is refused.
        with open(os.path.join(workdir, "xvfb.err"), "wb") as err:
            self.process = start(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=err)
        os.close(write_end)
        with ended_on_failure(self.close), os.fdopen(read_end) as number:
            text = self._display_number(number)
            if not text:
                raise Failure("Xvfb did not start")
            self.name = ":" + text
            wait_until(self._accepts_clients, 10, f"Xvfb on {self.name} to accept clients")

    @staticmethod
    def _display_number(pipe):
        """The number Xvfb writes once it listens; empty if it ends first. Fails if neither happens in time."""
        if not select.select([pipe], [], [], 60)[0]:
            raise Failure("timed out after 60 s waiting for Xvfb to name its display")
        return pipe.readline().strip()

    def _accepts_clients(self):
        if self.process.poll() is not None:
            raise Failure("Xvfb ended at start")
        return run_tool(["xdotool", "getdisplaygeometry"], dict(os.environ, DISPLAY=self.name),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def close(self):
        end_process(self.process, "Xvfb")


def without_leak_check(environment):
    """The environment with AddressSanitizer's exit-time leak check off (and no effect on a build without it).

    The check stops the process with ptrace, and a SIGCONT arriving meanwhile discards that stop: the process and
    its tracer then wait for each other for ever. The simulated device's leaks are its own tests' business."""
    options = [option for option in environment.get("ASAN_OPTIONS", "").split(":") if option]
    return dict(environment, ASAN_OPTIONS=":".join(options + ["detect_leaks=0"]))


class Device:
    """One comline-sim process publishing COM5; knows what it received and how much it has sent."""

    def __init__(self, program, ports, workdir, number):
        self.log_path = os.path.join(workdir, f"device{number}.log")
        self.out_path = os.path.join(workdir, f"device{number}.out")
        self.err_path = os.path.join(workdir, f"device{number}.err")
        self.watch = -1
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = start([program, "--port", str(PORT), "--log", self.log_path], stdout=out, stderr=err,
                                 env=without_leak_check(dict(os.environ, COMLINE_PORTS=ports)))
        with ended_on_failure(self.kill):
            banner = wait_until(self._banner, 10, "comline-sim to publish COM5")
            self.slave = banner.split(" -> ")[1]
            self.watch = os.open(self.slave, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)

    def _banner(self):
        if self.process.poll() is not None:
            raise Failure(f"comline-sim ended at start: {open(self.err_path).read().strip()}")
        with open(self.out_path) as out:
            line = out.readline()
        return line.strip() if line.endswith("\n") else None

    def received(self):
        with open(self.log_path, "rb") as log:
            return log.read()

    def sent(self):
        """Bytes written to the line so far: everything the process wrote, less its log and its console output."""
        def steady_count():
            files = self._file_sizes()
            with open(f"/proc/{self.process.pid}/io") as io:
                written = int(next(line for line in io if line.startswith("wchar:")).split()[1])
            return (written - sum(files),) if self._file_sizes() == files else None

        return wait_until(steady_count, 10, "comline-sim's files to hold still while its output is counted")[0]

    def _file_sizes(self):
        return tuple(os.path.getsize(path) for path in (self.log_path, self.out_path, self.err_path))

    def queued(self):
        """Bytes on the line that the terminal has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.watch, termios.TIOCINQ, b"\0\0\0\0"))[0]

    def pause_and_drain(self, seconds):
        """Stops the device and waits until the connected terminal has read everything it sent; returns that count.

        Stopped, the device adds nothing, so an empty input queue seen over several polls means every byte it
        wrote has been read (a byte between the master and the queue is moved there within microseconds)."""
        self.process.send_signal(signal.SIGSTOP)
        empty_since = [None]

        def drained():
            if self.queued() > 0:
                empty_since[0] = None
            elif empty_since[0] is None:
                empty_since[0] = time.monotonic()
            return empty_since[0] is not None and time.monotonic() - empty_since[0] > 0.2

        wait_until(drained, seconds, "the terminal to read what the device sent")
        return self.sent()

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def kill(self):
        """The device vanishes at once: no further byte, its port entry left behind for the next device to replace."""
        self.close(signal.SIGKILL)

    def terminate(self):
        """The device ends as on Ctrl+C. A paused device is resumed first, never after: a SIGCONT discards any
        pending stop, including one that its exit path may be waiting for."""
        if not has_ended(self.process):
            os.kill(self.process.pid, signal.SIGCONT)
        self.close(signal.SIGTERM)

    def close(self, how):
        try:
            end_process(self.process, "comline-sim", how)
        finally:
            if self.watch >= 0:
                os.close(self.watch)
                self.watch = -1


class Terminal:
    """The comline process and its window."""

    def __init__(self, program, display, ports, workdir, launcher=()):
        self.display = display
        self.sanitized = under_sanitizer(program)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", COMLINE_PORTS=ports)
        self.err_path = os.path.join(workdir, "comline.err")
        self.clipboard_owner = None
        with open(self.err_path, "wb") as err:
            self.process = start([*launcher, program], stdout=err, stderr=err, env=env)
        with ended_on_failure(self.close):
            self.window = wait_until(self._main_window, 60, "the comline window")
            self.xdotool("windowfocus", "--sync", self.window)

    def _main_window(self):
        self.check_alive()
        found = run_tool(["xdotool", "search", "--onlyvisible", "--class", "comline"], self.env(),
                         capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def xdotool(self, *words):
        run_tool(["xdotool", *words], self.env(), check=True)

    def check_alive(self):
        if self.process.poll() is not None:
            raise Failure(f"comline ended with status {self.process.returncode}: {self.error_output()}")

    def boxes(self):
        """comline's windows on screen besides the main one: the message boxes that are up."""
        found = run_tool(["xdotool", "search", "--onlyvisible", "--class", "comline"], self.env(),
                         capture_output=True, text=True).stdout.split()
        return [window for window in found if window != self.window]

    def error_output(self):
        with open(self.err_path, errors="replace") as err:
            return err.read()[-3000:]

    def click(self, position, *keys):
        """Clicks there, then presses the keys in the same xdotool call."""
        self.xdotool("mousemove", "--window", self.window, str(position[0]), str(position[1]), "click", "1",
                     *(("key", *keys) if keys else ()))

    def type_line(self, text):
        """Types the line into the input line and presses Enter; an empty text sends the last line again.

        The input line has the focus with its whole text selected, as a user finds it: after Enter the sent line
        stays there selected, and wherever the helper clicks, it comes back to the input line with the whole line
        selected. So the typed text replaces the last line."""
        if text:
            self.xdotool("type", "--delay", "1", text)
        self.xdotool("key", "Return")

    def descriptors(self):
        fds = f"/proc/{self.process.pid}/fd"
        targets = []
        for fd in os.listdir(fds):
            with contextlib.suppress(FileNotFoundError):
                targets.append(os.readlink(os.path.join(fds, fd)))
        return targets

    def holds(self, path):
        return path in self.descriptors()

    def connect(self, device):
        self.click_connect_button()
        try:
            wait_until(lambda: self.holds(device.slave), 20, "comline to open the port")
        except Failure as failure:
            raise Failure(f"{failure} {device.slave}; {self.state()}") from None

    def state(self):
        """What comline shows and holds, for a failure: the titles of its boxes and the devices it has open."""
        titles = [run_tool(["xdotool", "getwindowname", box], self.env(), capture_output=True, text=True).stdout.strip()
                  for box in self.boxes()]
        devices = [target for target in self.descriptors() if target.startswith("/dev/tty")]
        return f"boxes up: {titles or 'none'}; devices held: {devices or 'none'}"

    def disconnect(self, slave):
        self.click_connect_button()
        wait_until(lambda: not self.holds(slave), 20, "comline to close the port")

    def click_connect_button(self):
        """Clicks the button, then goes back into the input line and selects its whole text, as a user may.

        Not by Tab from the button: the first line a new connection shows moves the focus to the input line itself,
        as soon as 25 ms after Connect, and a Tab after that takes it on to the log. A click lands in the input line
        wherever the focus is, and no line from the device changes what the input line holds or selects."""
        self.click(CONNECT_BUTTON)
        self.click(INPUT_LINE, "Home", "shift+End")

    def rss_kib(self):
        return self._status_kib("VmRSS")

    def peak_rss_kib(self):
        """The most resident memory the process has had at any time since it started."""
        return self._status_kib("VmHWM")

    def _status_kib(self, field):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(next(line for line in status if line.startswith(field + ":")).split()[1])

    def own_clipboard(self, text):
        """Copies the input line, which holds the text, so that the window owns the clipboard."""
        self.click(INPUT_LINE)
        self.xdotool("key", "ctrl+a", "ctrl+c")
        wait_until(lambda: self.clipboard() == text, 10, "the window to own the clipboard")

    def _set_clipboard(self, text):
        """Puts a marker on the clipboard, so that a copy that did not happen cannot pass for the log."""
        self._end_clipboard_owner()
        self.clipboard_owner = start(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env())
        self.clipboard_owner.stdin.write(text.encode())
        self.clipboard_owner.stdin.close()
        wait_until(lambda: self.clipboard() == text, 10, "the clipboard to take the marker")

    def _end_clipboard_owner(self):
        if self.clipboard_owner:
            owner, self.clipboard_owner = self.clipboard_owner, None
            end_process(owner, "xclip (the clipboard's owner)")

    def clipboard(self):
        """The clipboard's text, read with xclip; None when it could not be read."""
        out = run_tool(["xclip", "-o", "-selection", "clipboard"], self.env(), seconds=120, capture_output=True)
        return out.stdout.decode("utf-8", errors="replace") if out.returncode == 0 else None

    def copy_log_once(self):
        """The log's text by Ctrl+A and Ctrl+C in it; tried again when a line arriving meanwhile took the focus."""
        deadline = time.monotonic() + self.allowance(120)
        while time.monotonic() < deadline:
            marker = f"comline-e2e marker {time.monotonic_ns()}"
            self._set_clipboard(marker)
            # Shift+Tab goes back to the input line, so that no key can reach the editable log. The helper reads the
            # log while the device is quiet (or types nothing afterwards): a line arriving before the Shift+Tab would
            # have moved the focus to the input line already, and the Shift+Tab would take it on to the button.
            self.click(LOG_AREA, "ctrl+a", "ctrl+c", "shift+Tab")
            try:
                text = wait_until(lambda: (lambda t: t if t is not None and t != marker else None)(self.clipboard()),
                                  self.allowance(10), "the log on the clipboard")
            except Failure:
                continue
            finally:
                self._end_clipboard_owner()
            return text
        raise Failure("the log could not be copied")

    def clear_log(self):
        """Empties the log as a user would: select all of it and delete; Shift+Tab goes back to the input line."""
        self.click(LOG_AREA, "ctrl+a", "Delete", "shift+Tab")

    def log_lines(self):
        """The log's lines, copied until two copies agree (a line arriving meanwhile moves the focus away)."""
        copies = [self.copy_log_once()]

        def two_agree():
            copies[:] = [copies[-1], self.copy_log_once()]
            return copies[0] == copies[1]

        wait_until(two_agree, self.allowance(120), "two copies of the log to agree")
        return copies[-1].split("\n")

    def allowance(self, seconds):
        """A wait's allowance: longer under AddressSanitizer, which slows the program several times."""
        return seconds * 4 if self.sanitized else seconds

    def close(self):
        try:
            self._end_clipboard_owner()
        finally:
            end_process(self.process, "comline")


class ClipboardProbe(Repeating):
    """Asks the window for the clipboard it owns, over and over, and keeps how long each answer took.

    The window answers only from its event loop, so the longest wait for an answer is the longest time the window
    did not answer events (the wait includes starting xclip, whose usual time the median shows)."""

    def __init__(self, terminal):
        super().__init__(lambda: self.waits.append(self.ask()), 0.005)
        self.terminal = terminal
        self.waits = []

    def ask(self):
        started = time.monotonic()
        if self.terminal.clipboard() is None:
            raise Failure("the window did not answer for the clipboard")
        return time.monotonic() - started


def read_dump(terminal, device, count, seconds, already_read=0):
    """Types DUMP count and waits until the terminal has read the whole dump off the line (already_read bytes were
    read before it); the seconds from Enter until then, to within the 50 ms the wait polls at."""
    terminal.type_line(f"DUMP {count}")
    started = time.monotonic()
    wait_until(lambda: device.sent() - device.queued() >= already_read + count, seconds,
               "the terminal to read the whole dump")
    return time.monotonic() - started


class Session:
    """A display, a port map and a terminal, all ended on leaving; devices are started on demand."""

    def __init__(self, options, launcher=()):
        self.options = options
        self.launcher = launcher
        self.stack = contextlib.ExitStack()
        self.devices = 0

    def __enter__(self):
        try:
            return self._start()
        except BaseException:
            self.stack.close()
            raise

    def _start(self):
        self.workdir = self.stack.enter_context(tempfile.TemporaryDirectory(prefix="comline-e2e-"))
        self.ports = os.path.join(self.workdir, "ports")
        os.mkdir(self.ports)
        self.display = Display(self.workdir)
        self._on_exit("ending Xvfb", self.display.close)
        self.terminal = Terminal(self.options.comline, self.display.name, self.ports, self.workdir, self.launcher)
        self._on_exit("ending comline", self.terminal.close)
        return self

    def __exit__(self, *exc):
        # Handed the failure that ends the session, the stack chains any failure of its own steps to it, so that
        # the first one is reported first rather than replaced.
        return self.stack.__exit__(*exc)

    def _on_exit(self, what, step):
        """Runs the step as the session ends; a failure in it says which step it was."""
        def run():
            try:
                step()
                return
            except Failure as failure:
                message = f"while {what}: {failure}"
            raise Failure(message)

        self.stack.callback(run)

    def device(self):
        self.devices += 1
        device = Device(self.options.sim, self.ports, self.workdir, self.devices)
        self._on_exit(f"ending comline-sim {self.devices}", device.terminate)
        return device

    def deadline(self, seconds):
        return self.terminal.allowance(seconds)
