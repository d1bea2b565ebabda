#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: comline.exe under Wine on a virtual X display, connected to the simulated device on COM5.
# Usage: scripts/windows-screenshot.sh [--dpi N] [--output FILE] [windows-build-dir] [linux-build-dir]
#   (defaults build/windows and build/main; builds comline-sim in the Linux one if missing)
#   --dpi N        the display's resolution as Wine's LogPixels setting: 96 is 100 % scaling, 144 is 150 %
#   --output FILE  the picture's file instead of docs/screenshot-windows.png
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh

# Inside the display: no window manager, so the window is found by its class
# and driven from the keyboard. The input line has the focus at the start;
# Shift+Tab wraps round to the button, and Tab from there back to the input line.
session() {
    local exe=$1 window=""
    wine "$exe" > "$WINE_LOG" 2>&1 &
    for _ in $(seq 900); do
        window=$(xdotool search --onlyvisible --class comline.exe 2> /dev/null | head -1) && [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || { echo "comline.exe showed no window" >&2; exit 1; }
    sleep 2
    timeout 30 xdotool windowfocus --sync "$window"
    xdotool key shift+Tab space
    sleep 0.5
    xdotool key Tab
    # The input line keeps its text after Enter; a selection of it lets the next line replace it.
    for line in AT HELLO; do
        xdotool key End shift+Home
        xdotool type --delay 30 "$line"
        xdotool key Return
        sleep 0.5
    done
    import -window root "$OUTPUT"
    timeout 60 wineserver -k > /dev/null 2>&1 || true
}
if [[ ${1-} == --session ]]; then
    session "$2"
    exit
fi

dpi=""
output=$root/docs/screenshot-windows.png
folders=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --dpi) dpi=$2; shift 2 ;;
        --output) output=$(realpath -m "$2"); shift 2 ;;
        *) folders+=("$1"); shift ;;
    esac
done

# fonts-wine: Wine's own "MS Sans Serif", the face the window is drawn with, as Windows has it.
bash scripts/deps.sh wine wine64 fonts-wine xvfb xdotool imagemagick
exe=$(realpath "${folders[0]:-build/windows}/comline.exe")
linux=$(realpath -m "${folders[1]:-build/main}")
[[ -f $exe ]] || { echo "No $exe: run scripts/windows-build.sh first" >&2; exit 1; }
if [[ ! -x $linux/sim/comline-sim ]]; then
    cmake_build "$linux" --target comline-sim
fi

work=$(mktemp -d /tmp/comline-wine-shot.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINE_LOG=$work/wine.log COMLINE_PORTS=$work/ports OUTPUT=$output
mkdir "$WINEPREFIX" "$COMLINE_PORTS"
sim=""
finish() {
    [[ -n $sim ]] && end_process "$sim"
    timeout 60 wineserver -k > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap finish EXIT

# Wine's server and its helpers inherit Wine's output: files, never pipes.
timeout 300 wineboot -i > "$work/wineboot.log" 2>&1
if [[ -n $dpi ]]; then
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > "$work/reg.log" 2>&1
fi
# Wine's desktop process started here would have no display; the program starts it afresh inside Xvfb.
timeout 60 wineserver -k > /dev/null 2>&1 || true
timeout 60 wineserver -w > /dev/null 2>&1 || true
# The device ends with the script, or after five minutes should the script be killed.
timeout 300 "$linux/sim/comline-sim" --port 5 > "$work/sim.log" 2>&1 &
sim=$!
wait_for_file 10 "$COMLINE_PORTS/COM5" $sim || { echo "the simulated device did not start" >&2; exit 1; }
ln -sf "$(readlink -f "$COMLINE_PORTS/COM5")" "$WINEPREFIX/dosdevices/com5"

xvfb-run -a -s '-screen 0 1280x800x24' bash "$0" --session "$exe"
echo "Saved $output"
