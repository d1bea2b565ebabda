#!/usr/bin/env bash
# Soak run: the real comline window against comline-sim for some minutes of random traffic, reconnects and device
# restarts; prints its figures and one line per check, and fails if any check failed.
# Usage: scripts/soak.sh [minutes]   (default 1). Takes the programs from $COMLINE_PROGRAM and $COMLINE_SIM_PROGRAM
# when set (as ctest does); otherwise builds them in build/main.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

minutes=${1:-1}
program=${COMLINE_PROGRAM:-}
sim=${COMLINE_SIM_PROGRAM:-}
if [[ -z $program || -z $sim ]]; then
    build=build/main
    cmake_build "$build" --target comline comline-sim
    program=$build/comline
    sim=$build/sim/comline-sim
fi
exec python3 tests/e2e/soak.py --minutes "$minutes" --comline "$program" --sim "$sim"
