#!/usr/bin/env bash
# Installs what is missing, builds comline and runs every test: the plain build, then under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
    cmake --build "$dir" -j "$jobs" > "$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; exit 1; }
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

mkdir -p build
build_and_test build/asan -DCOMLINE_SANITIZE=ON -DCOMLINE_BENCHMARKS=OFF
build_and_test build/main
