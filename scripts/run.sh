#!/usr/bin/env bash
# Installs what is missing, builds comline and starts it talking to a simulated device on COM5.
# Closing the terminal's window stops the device.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# The test command builds here too, so a run after the tests rebuilds nothing.
build=build/main

bash scripts/deps.sh

if [ -x $build/comline ] && [ -x $build/sim/comline-sim ]; then
    echo "Bringing the build in $build up to date (seconds when nothing changed)..."
else
    echo "Building comline and the simulated device in $build: the first build takes a few minutes"
    echo "(under 2 on an idle two-core machine, several when it is busy); later runs start within seconds."
fi
start=$SECONDS
cmake_build --progress $build --target comline comline-sim
echo "Built in $((SECONDS - start)) s."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "comline is a desktop program and there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    echo "It is built in $build. Run this from a desktop session, or over ssh -X; to see it without one: xvfb-run -a bash scripts/run.sh"
    exit 1
fi

# The device is published in a port map of its own, so nothing of the user's is touched.
export COMLINE_PORTS
COMLINE_PORTS=$(mktemp -d)
$build/sim/comline-sim --port 5 &
device=$!
trap 'end_process $device; rm -rf "$COMLINE_PORTS"' EXIT
wait_for_file 10 "$COMLINE_PORTS/COM5" $device || { echo "the simulated device did not start"; exit 1; }

echo "Simulated device on COM5: click Connect, then type AT, ATI, HELLO, ECHO <text> or DUMP <n> and press Enter."
$build/comline
