#!/usr/bin/env bash
# Installs what is missing, builds comline and runs every test: under AddressSanitizer and
# UndefinedBehaviorSanitizer, the link and serial layer under ThreadSanitizer, the fuzzers for a
# bounded number of runs, the Windows build under Wine, the .deb's checks, the serial layer and
# the window on real serial drivers in a virtual machine, and last the plain build, whose ctest
# summary ends the output. With --quick, only the plain build and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
started=$(now_us)

# Each stage's heading says how far into the run it starts, so that a log shows where the time went.
stage() {
    local seconds=$((($(now_us) - started) / 1000000))
    echo "== $* (at $((seconds / 60)) min $((seconds % 60)) s)"
}

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

# The faces a desktop may resolve for the window's sans serif: the caption test measures each one
# installed. The full run also needs a Wayland compositor and Qt's Wayland platform (the test of a
# compositor going away), the Windows cross-compiler and Wine, what makes and checks the .deb
# (scripts/check-packages.sh), and QEMU with Debian's kernel for the real drivers (tests/drivers),
# installed here at once so that nothing installs halfway through.
faces=(fonts-cantarell fonts-freefont-ttf fonts-lato fonts-open-sans fonts-urw-base35 fonts-noto-core fonts-croscore)
wayland=(weston qt6-wayland)
windows=(g++-mingw-w64-x86-64 wine wine64 fonts-wine socat)
packages=(lintian appstream groff-base man-db dpkg-dev file)
drivers=(qemu-system-x86 linux-image-amd64 busybox-static cpio udev)
if $quick; then
    bash scripts/deps.sh "${faces[@]}"
else
    bash scripts/deps.sh "${faces[@]}" "${wayland[@]}" "${windows[@]}" "${packages[@]}" "${drivers[@]}"
fi
jobs=$(nproc)
root=$(pwd)

plain_build() {
    cmake_configure build/main
    cmake_build build/main
}

plain_tests() {
    (cd build/main && bash "$root/scripts/run-ctest.sh" -j "$jobs")
}

if $quick; then
    stage "Every test"
    plain_build
    plain_tests
    stage "Done"
    exit 0
fi

stage "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
cmake_configure build/asan -DCOMLINE_SANITIZE=ON -DCOMLINE_BENCHMARKS=OFF
cmake_build build/asan
(cd build/asan && bash "$root/scripts/run-ctest.sh" -j "$jobs")

stage "ThreadSanitizer: the link and the serial layer"
cmake_configure build/tsan -DCOMLINE_TSAN=ON -DCOMLINE_BENCHMARKS=OFF
cmake_build build/tsan --target threaded_tests
(cd build/tsan && bash "$root/scripts/run-ctest.sh" -j "$jobs" -L threaded)

stage "Fuzzers"
bash scripts/fuzz.sh build/fuzz

stage "Windows: cross-built with mingw-w64, run under Wine"
bash scripts/windows-build.sh build/windows
bash scripts/windows-test.sh build/windows

stage "The .deb as lintian sees it, its metainfo as appstreamcli does, its manual pages as groff does"
plain_build
bash scripts/check-packages.sh build/main

stage "Real serial drivers (the 8250, ftdi_sio, cdc_acm) in a virtual machine"
bash tests/drivers/run.sh build/main

stage "Every test"
plain_tests
stage "Done"
