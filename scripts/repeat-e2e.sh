#!/usr/bin/env bash
# Runs the end-to-end tests of a build folder (ctest -L e2e) again and again, to catch what fails or hangs only
# now and then. After each run it checks, as CI does, that nothing of that run is left running: every process the
# run starts carries its marker in its environment (.ci/no-processes-left.sh, which also kills what it finds).
# Prints one line a run and the counts, keeps each run's output, and fails if any run failed, timed out or left a
# process behind.
# Usage: scripts/repeat-e2e.sh BUILD-DIR [RUNS] [CTEST-ARGUMENTS...]   (default 50 runs, ctest -j2)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"

build=$(realpath "${1:?usage: scripts/repeat-e2e.sh BUILD-DIR [RUNS] [CTEST-ARGUMENTS...]}")
runs=${2:-50}
shift $(($# < 2 ? $# : 2))
[ $# -gt 0 ] || set -- -j2
logs=$(mktemp -d /tmp/comline-repeat-e2e.XXXXXX)
echo "$runs runs of ctest -L e2e $* in $build; each run's output in $logs"
echo "run  seconds  load(start/end)  passed  failed  timeouts  left  outcome"

good=0
bad=0
for run in $(seq "$runs"); do
    export COMLINE_CI_RUN_ID="repeat-e2e.$$.$run"
    log=$logs/run$run.log
    load_start=$(cut -d' ' -f1 /proc/loadavg)
    started=$(now_us)
    (cd "$build" && bash "$root/scripts/run-ctest.sh" -L e2e "$@") > "$log" 2>&1
    status=$?
    seconds=$((($(now_us) - started) / 1000000))
    load_end=$(cut -d' ' -f1 /proc/loadavg)
    passed=$(grep -c ' Passed ' "$log")
    failed=$(grep -cE '\*\*\*(Failed|Exception)' "$log")
    timeouts=$(grep -c '\*\*\*Timeout' "$log")
    bash "$root/.ci/no-processes-left.sh" > "$logs/run$run.left" 2>&1
    left=$(grep -c '^  [0-9]' "$logs/run$run.left")
    if [ "$status" -eq 0 ] && [ "$timeouts" -eq 0 ] && [ "$left" -eq 0 ]; then
        outcome=ok
        good=$((good + 1))
    else
        outcome="FAILED (ctest status $status)"
        bad=$((bad + 1))
    fi
    printf '%3d  %7d  %6s/%-6s  %6d  %6d  %8d  %4d  %s\n' "$run" "$seconds" "$load_start" "$load_end" \
        "$passed" "$failed" "$timeouts" "$left" "$outcome"
done
echo "repeat-e2e: $runs runs, $good ok, $bad failed, timed out or left a process; outputs in $logs"
[ "$bad" -eq 0 ]
