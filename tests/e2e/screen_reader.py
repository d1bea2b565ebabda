"""End-to-end: a screen reader's view over the real accessibility bus (AT-SPI) reads the log and the fields' names.

Runs itself again inside a private session bus (dbus-run-session), starts the accessibility bus's launcher there,
and reads the real window with pyatspi, as a screen reader does: after Connect and `AT` Enter the log's text holds
the sent line and the reply, each new line raised a text-inserted event, and the fields carry their captions."""
import os
import shutil
import subprocess
import sys

import comline_e2e as e2e

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
INSIDE = "--inside-session-bus"
SESSION_SECONDS = 600


def outside():
    """Starts the test again inside a session bus of its own, and ends that bus and all it started afterwards."""
    if not shutil.which("dbus-run-session") or not os.access(LAUNCHER, os.X_OK):
        print("skipped: the accessibility bus cannot start: needs dbus-run-session and at-spi2-core "
              "(scripts/deps.sh installs them)")
        sys.exit(e2e.SKIPPED)
    name = os.path.basename(sys.argv[0])
    python = python_with_pyatspi()
    if not python:
        print(f"{name}: FAILED: no Python here imports pyatspi: needs python3-pyatspi (scripts/deps.sh installs it)")
        sys.exit(1)
    inner = e2e.start(["dbus-run-session", "--", python, *sys.argv, INSIDE])
    try:
        inner.wait(SESSION_SECONDS)
    except subprocess.TimeoutExpired:
        print(f"{name}: FAILED: did not end within {SESSION_SECONDS} s")
    try:
        e2e.end_process(inner, "dbus-run-session")
    except e2e.Failure as failure:
        print(f"{name}: FAILED: {failure}")
        sys.exit(1)
    sys.exit(inner.returncode if inner.returncode >= 0 else 1)


def python_with_pyatspi():
    """This Python, or else the system's, for which Debian's python3-pyatspi is installed; None if neither has it."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.access(python, os.X_OK) and e2e.run_tool([python, "-c", "import pyatspi"], os.environ,
                                                        stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


class AccessibilityBus:
    """The accessibility bus, its launcher started here so that it ends with the test."""

    def __init__(self):
        self.process = e2e.start([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        with e2e.ended_on_failure(self.close):
            e2e.wait_until(self._address, 20, "the accessibility bus to start")

    def _address(self):
        """True once the launcher owns its name; asking the name's owner does not start another launcher."""
        if self.process.poll() is not None:
            print("skipped: the accessibility bus cannot start: its launcher ended at once")
            sys.exit(e2e.SKIPPED)
        out = e2e.run_tool(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                           os.environ, capture_output=True, text=True)
        return out.returncode == 0 and "boolean true" in out.stdout

    def close(self):
        e2e.end_process(self.process, "at-spi-bus-launcher")


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


class ScreenReader:
    """What pyatspi sees of the comline application, and the text insertions it hears."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.inserted = []
        self.app = None
        pyatspi.Registry.registerEventListener(self._heard, "object:text-changed:insert")

    def _heard(self, event):
        self.inserted.append((event.source.name, event.any_data))

    def pump(self):
        while self.context.iteration(False):
            pass

    def find_app(self):
        self.pump()
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "comline":
                self.app = app
                return app
        return None

    def named(self, role, name):
        for accessible in descendants(self.app):
            if accessible.getRole() == role and accessible.name == name:
                return accessible
        raise e2e.Failure(f"no {role} named {name!r}; the application holds "
                          f"{[(str(a.getRole()), a.name) for a in descendants(self.app)]}")

    def of_role(self, role):
        return [accessible for accessible in descendants(self.app) if accessible.getRole() == role]

    def labels(self, accessible):
        return [relation.getTarget(index).name
                for relation in accessible.getRelationSet()
                if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY
                for index in range(relation.getNTargets())]


def read_as_a_screen_reader(session):
    """Connect, type AT, and read the window as a screen reader does."""
    import pyatspi
    reader = ScreenReader(pyatspi)
    e2e.wait_until(reader.find_app, session.deadline(30), "comline on the accessibility bus")

    log = reader.named(pyatspi.ROLE_TEXT, "Log")
    text = log.queryText()
    if text.characterCount != 0:
        raise e2e.Failure(f"the log holds {text.getText(0, -1)!r} before anything was sent")
    port = reader.named(pyatspi.ROLE_TEXT, "Com:")
    if reader.labels(port) != ["Com:"] or port.queryText().getText(0, -1) != "5":
        raise e2e.Failure(f"port field: labelled by {reader.labels(port)!r}, text {port.queryText().getText(0, -1)!r}")
    combos = reader.of_role(pyatspi.ROLE_COMBO_BOX)
    if [reader.labels(combo) for combo in combos] != [["Baud Rate:"]]:
        raise e2e.Failure(f"combo boxes labelled by {[reader.labels(combo) for combo in combos]!r}")
    reader.named(pyatspi.ROLE_TEXT, "Line to send")

    device = session.device()
    session.terminal.connect(device)
    session.terminal.type_line("AT")
    shown = "AT\n4F 4B 0D 0A "

    def log_text():
        reader.pump()
        return text.getText(0, -1) == shown
    e2e.wait_until(log_text, session.deadline(20), f"the log's text over AT-SPI to be {shown!r}")
    if (text.characterCount, text.getTextAtOffset(4, pyatspi.TEXT_BOUNDARY_LINE_START)[0]) != (len(shown), "4F 4B 0D 0A "):
        raise e2e.Failure(f"{text.characterCount} characters, the line at 4 is "
                          f"{text.getTextAtOffset(4, pyatspi.TEXT_BOUNDARY_LINE_START)!r}")

    expected = [("Log", "AT"), ("Log", "\n4F 4B 0D 0A ")]

    def heard_both():
        reader.pump()
        return reader.inserted[-2:] == expected
    e2e.wait_until(heard_both, session.deadline(20), f"text-inserted events {expected!r}, heard {reader.inserted!r}")


def inside():
    sys.argv.remove(INSIDE)
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    try:
        bus = AccessibilityBus()
    except e2e.Failure as failure:
        print(f"skipped: the accessibility bus cannot start: {failure}")
        sys.exit(e2e.SKIPPED)
    try:
        e2e.run_test(read_as_a_screen_reader)
    finally:
        bus.close()


if INSIDE in sys.argv:
    inside()
else:
    outside()
