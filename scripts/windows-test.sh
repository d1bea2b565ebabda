#!/usr/bin/env bash
# Runs the Windows tests of build/windows (or the folder given) under Wine, in a fresh Wine prefix,
# on a virtual X display, with COM5 and COM6 joined as a null-modem pair of pseudo-terminals.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/lib.sh

# fonts-wine: Wine's own "MS Sans Serif", the face the window is drawn with, as Windows has it.
bash scripts/deps.sh wine wine64 fonts-wine socat xvfb
build=$(realpath "${1:-build/windows}")
[ -f "$build/CTestTestfile.cmake" ] || { echo "No Windows build in $build: run scripts/windows-build.sh first" >&2; exit 1; }

work=$(mktemp -d /tmp/comline-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
socat_pid=""
watcher_pid=""
xvfb_pid=""
# Everything started here ends with the script, within bounds; one that had to be killed fails the run.
finish() {
    local status=0
    end_process $watcher_pid $socat_pid || status=1
    timeout 60 wineserver -k > /dev/null 2>&1 || true
    if ! timeout 60 wineserver -w > /dev/null 2>&1; then
        echo "Wine's server for $WINEPREFIX did not end within 60 s" >&2
        status=1
    fi
    if [ -n "$xvfb_pid" ]; then
        end_process "$xvfb_pid" || status=1
    fi
    rm -rf "$work"
    [ "$status" -eq 0 ] || exit 1
}
trap finish EXIT

# The window's tests show real windows; Xvfb names the free display it took.
Xvfb -displayfd 3 -screen 0 1280x800x24 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 5 test -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Wine's server and the helpers it starts inherit whatever output Wine has: a pipe would be held
# open after the tests end, so everything Wine prints goes to files, and one server runs throughout.
mkdir "$WINEPREFIX"
wineserver -p > "$work/wineserver.log" 2>&1
timeout 300 wineboot -i > "$work/wineboot.log" 2>&1 || { echo "wineboot failed or did not end within 300 s" >&2; exit 1; }

# COM5 is the link's port, COM6 the device's.
socat pty,raw,echo=0,link="$WINEPREFIX/dosdevices/com5" pty,raw,echo=0,link="$WINEPREFIX/dosdevices/com6" \
    > "$work/socat.log" 2>&1 &
socat_pid=$!
wait_for 10 test -e "$WINEPREFIX/dosdevices/com5" -a -e "$WINEPREFIX/dosdevices/com6" ||
    { echo "socat made no pair" >&2; exit 1; }

# The device-vanishing test asks for the pair's end through a file in this folder.
control=$work/control
mkdir "$control"
export COMLINE_DEVICE_CONTROL="Z:${control//\//\\}"
(
    while [ ! -e "$control/vanish" ]; do sleep 0.1; done
    kill "$socat_pid"
    wait_for 10 test ! -e "$WINEPREFIX/dosdevices/com5" || true
    touch "$control/vanished"
) &
watcher_pid=$!

cd "$build"
# The device vanishes for good, so that test runs last, on its own. Skipped tests are named with their reasons.
status=0
bash "$root/scripts/run-ctest.sh" -E '^DeviceVanishing\.' || status=1
bash "$root/scripts/run-ctest.sh" -R '^DeviceVanishing\.' || status=1
exit $status
