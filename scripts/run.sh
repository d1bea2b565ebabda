#!/usr/bin/env bash
# Installs what is missing, builds comline and starts it talking to a simulated device on COM5.
# Closing the terminal's window stops the device.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/end-process.sh

bash scripts/deps.sh
cmake -S . -B build/main -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/main -j "$(nproc)" --target comline comline-sim > /dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "comline is a desktop program and there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    echo "It is built in build/main. Run this from a desktop session, or over ssh -X; to see it without one: xvfb-run -a bash scripts/run.sh"
    exit 1
fi

# The device is published in a port map of its own, so nothing of the user's is touched.
export COMLINE_PORTS
COMLINE_PORTS=$(mktemp -d)
build/main/sim/comline-sim --port 5 &
device=$!
trap 'end_process $device; rm -rf "$COMLINE_PORTS"' EXIT
for _ in $(seq 100); do
    [ -e "$COMLINE_PORTS/COM5" ] && break
    kill -0 $device 2>/dev/null || break
    sleep 0.1
done
[ -e "$COMLINE_PORTS/COM5" ] || { echo "the simulated device did not start"; exit 1; }

echo "Simulated device on COM5: click Connect, then type AT, ATI, HELLO, ECHO <text> or DUMP <n> and press Enter."
build/main/comline
