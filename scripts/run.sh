#!/usr/bin/env bash
# Installs what is missing, builds comline and starts it talking to a simulated device on COM5.
# Closing the terminal's window stops the device.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# cmake's progress lines ("[ 42%] Building CXX object ..."): on a terminal one line that
# updates, elsewhere one line each.
show_progress() {
    local line width
    if [ -t 1 ]; then
        width=$(($(tput cols 2> /dev/null || echo 80) - 1))
        while IFS= read -r line; do
            [[ $line == "["*"%]"* ]] && printf '\r\033[K%s' "${line:0:width}"
        done
        printf '\r\033[K'
    else
        grep --line-buffered '^\[ *[0-9]*%\]' || true
    fi
}

# The test command builds here too, so a run after the tests rebuilds nothing.
build=build/main

bash scripts/deps.sh

if [ -x $build/comline ] && [ -x $build/sim/comline-sim ]; then
    echo "Bringing the build in $build up to date (seconds when nothing changed)..."
else
    echo "Building comline and the simulated device in $build: the first build takes a few minutes"
    echo "(under 2 on an idle two-core machine, several when it is busy); later runs start within seconds."
fi
# Only a missing or differently configured build needs cmake's configure step; a build
# reconfigures itself when a CMakeLists.txt changed.
if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' $build/CMakeCache.txt 2> /dev/null)" != RelWithDebInfo ]; then
    echo "Configuring with cmake..."
    cmake_configure $build
fi
start=$SECONDS
if ! cmake --build $build -j "$(nproc)" --target comline comline-sim 2>&1 | tee $build/run-build.log | show_progress; then
    tail -50 $build/run-build.log
    echo "The build failed; its whole output is in $build/run-build.log."
    exit 1
fi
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
