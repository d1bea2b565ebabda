#!/usr/bin/env bash
# Takes docs/screenshot-linux.png: comline under a virtual X display, connected to the simulated device on COM5.
# Usage: scripts/screenshot.sh [build-dir]   (default build/main; builds comline and comline-sim there if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh

# Inside the display: no window manager, so the window is found by its class
# and focused directly; positions are the design's client coordinates.
session() {
    local build=$1 program window=""
    "$build/comline" &
    program=$!
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --class comline 2> /dev/null | head -1) && [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || { echo "comline showed no window" >&2; end_process "$program"; exit 1; }
    timeout 30 xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 1106 18 click 1
    sleep 0.3
    xdotool mousemove --window "$window" 400 312 click 1
    # The input line keeps its text after Enter; Ctrl+A lets the next line replace it.
    for line in AT HELLO; do
        xdotool key ctrl+a
        xdotool type --delay 30 "$line"
        xdotool key Return
        sleep 0.5
    done
    import -window root "$root/docs/screenshot-linux.png"
    end_process "$program"
}
if [[ ${1-} == --session ]]; then
    session "$2"
    exit
fi

bash scripts/deps.sh imagemagick
build=$(realpath -m "${1:-build/main}")

if [[ ! -x $build/comline || ! -x $build/sim/comline-sim ]]; then
    cmake_build "$build" --target comline comline-sim
fi

ports=$(mktemp -d)
export COMLINE_PORTS=$ports
# The device ends with the script, or after five minutes should the script be killed.
timeout 300 "$build/sim/comline-sim" --port 5 &
sim=$!
trap 'end_process $sim; rm -rf "$ports"' EXIT
wait_for_file 10 "$ports/COM5" $sim || { echo "the simulated device did not start" >&2; exit 1; }

xvfb-run -a -s '-screen 0 1280x800x24' bash "$0" --session "$build"
echo "Saved docs/screenshot-linux.png"
