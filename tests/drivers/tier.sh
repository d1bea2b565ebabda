#!/bin/bash
# Runs in the drivers' virtual machine (see run.sh): the serial layer's tests on each driver, then the window's
# checks through the real window; fails if either failed, after running both.
# Usage, inside the guest: bash tests/drivers/tier.sh BUILD
set -u
build=$1
status=0
"$build/tests/drivers/driver_tests" || status=1
python3 -u tests/drivers/window.py --comline "$build/comline" || status=1
exit "$status"
