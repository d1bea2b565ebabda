#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded number of runs over a scratch copy of
# its seed corpus (the committed corpus is never written). Needs clang and libclang-rt-14-dev on
# Debian 12; deps.sh installs them with the rest of the build's packages.
# Usage: scripts/fuzz.sh [build-dir] [-runs=N]   (default build/fuzz; runs from -runs=N, else
# FUZZ_RUNS, else 200000). Exits non-zero if any target crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

build=build/fuzz
runs=${FUZZ_RUNS:-200000}
for argument in "$@"; do
    case $argument in
        -runs=*) runs=${argument#-runs=} ;;
        *) build=$argument ;;
    esac
done
targets=(delivery_fuzzer rendering_fuzzer)

bash scripts/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake_configure "$build" -DCMAKE_CXX_COMPILER=clang++ -DCOMLINE_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCOMLINE_BENCHMARKS=OFF
cmake_build "$build" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Crashing inputs are kept in the build directory so that they outlive the scratch copy.
artifacts=$(realpath "$build")/fuzz-artifacts
mkdir -p "$artifacts"

# Runs one target over its scratch corpus and prints the runs it did and how it ended.
run_target() {
    local target=$1 corpus=$scratch/$1 log=$build/$1.log status=0
    cp -r "fuzz/corpus/$target" "$corpus"
    local start
    start=$(now_us)
    "$build/fuzz/$target" -runs="$runs" -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$corpus" > "$log" 2>&1 || status=$?
    local milliseconds=$((($(now_us) - start) / 1000))
    local executed
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%s: %s runs in %d.%03d s, ' "$target" "${executed:-0}" $((milliseconds / 1000)) $((milliseconds % 1000))
    if [ "$status" -eq 0 ]; then
        echo "no crash"
    else
        echo "CRASH (exit $status): input kept in $artifacts, log in $log"
        grep -m3 -e '_fuzzer: ' -e 'ERROR: ' -e 'SUMMARY: ' "$log" || true
    fi
    return "$status"
}

passed=0
failed=0
for target in "${targets[@]}"; do
    if run_target "$target"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
