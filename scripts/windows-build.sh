#!/usr/bin/env bash
# Cross-builds comline and its Windows tests with mingw-w64 into build/windows (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh g++-mingw-w64-x86-64 cmake make libgtest-dev
dir=${1:-build/windows}
mkdir -p "$(dirname "$dir")"

cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" > "$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; exit 1; }
echo "Built $dir (log: $dir.build.log)"
