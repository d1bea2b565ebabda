"""End-to-end: comline on a Wayland compositor (Weston, headless) that goes away. comline ends within seconds with
status 1 and one line on standard error saying why, and no crash."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import comline_e2e as e2e

SOCKET = "comline-e2e"
# Qt's own log line once the compositor has shown the window.
SHOWN = "Received xdg_toplevel.configure"


def wayland_platform_installed():
    """Qt's Wayland platform plugin (Debian's qt6-wayland)."""
    return any(os.path.exists(os.path.join(folder, "libqwayland-generic.so"))
               for folder in ("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms",
                              "/usr/lib/aarch64-linux-gnu/qt6/plugins/platforms"))


def read(path):
    with open(path, errors="replace") as text:
        return text.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--comline", required=True)
    parser.add_argument("--sim", required=True)
    options = parser.parse_args()
    if not shutil.which("weston") or not wayland_platform_installed():
        print("skipped: needs weston and Qt's Wayland platform (scripts/test.sh installs them)")
        sys.exit(e2e.SKIPPED)
    with tempfile.TemporaryDirectory(prefix="comline-wayland-") as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        with open(os.path.join(runtime, "weston.log"), "wb") as log:
            compositor = e2e.start(["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0"],
                                   stdout=log, stderr=log, env=env)
        err_path = os.path.join(runtime, "comline.err")
        comline = None
        try:
            e2e.wait_until(lambda: os.path.exists(os.path.join(runtime, SOCKET)), 30, "weston's socket")
            with open(err_path, "wb") as err:
                comline = e2e.start([options.comline], stdout=err, stderr=err,
                                    env=dict(env, WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland",
                                             QT_LOGGING_RULES="qt.qpa.wayland.debug=true"))
            e2e.wait_until(lambda: SHOWN in read(err_path) or comline.poll() is not None, 60, "the window to show")
            if comline.poll() is not None:
                raise e2e.Failure(f"comline ended at start with status {comline.returncode}: {read(err_path)}")
            compositor.kill()
            e2e.wait_until(lambda: comline.poll() is not None, 10, "comline to end")
            e2e.check_ended(comline.returncode, read(err_path), 1, "comline: the display went away: ")
        except e2e.Failure as failure:
            print(f"wayland_ended.py: FAILED: {failure}")
            sys.exit(1)
        finally:
            if comline:
                e2e.end_process(comline, "comline")
            e2e.end_process(compositor, "weston", how=signal.SIGKILL)
    print("wayland_ended.py: passed")


main()
