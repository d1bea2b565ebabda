#!/usr/bin/env bash
# The tier on real serial drivers: installs what it needs (QEMU, Debian's kernel, busybox, udev, the window's test
# tools), builds the driver tests and comline in BUILD and runs them in the virtual machine of tests/drivers/vm.sh,
# against the 8250, ftdi_sio and cdc_acm; fails when they fail. Usage: bash tests/drivers/run.sh [BUILD]
# (default build/main)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib.sh

build=${1:-build/main}
bash scripts/deps.sh qemu-system-x86 linux-image-amd64 busybox-static cpio socat udev
cmake_build "$build" --target driver_tests comline
bash tests/drivers/vm.sh --timeout 900 -- bash tests/drivers/tier.sh "$build"
