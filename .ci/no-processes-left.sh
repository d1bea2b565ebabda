#!/usr/bin/env bash
# Fails if a process that this CI run started is still running after its tests: the run's processes carry its
# marker, COMLINE_CI_RUN_ID, in their environment (.ci/run exports it), which tells them apart from the same
# programs run by anyone else on the machine. Processes on their way out get a few seconds; what is left then is
# named and killed, so that nothing of the run goes on running.
set -uo pipefail
marker="COMLINE_CI_RUN_ID=${COMLINE_CI_RUN_ID:?is set by .ci/run}"

# This script and the shells that started it carry the marker too.
ancestors=" "
pid=$$
while [ "$pid" -gt 1 ]; do
    ancestors+="$pid "
    pid=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status")
done

# Expanded here, the list of processes cannot hold the subshell and grep that search it.
find_left() {
    left=()
    local processes=(/proc/[0-9]*/environ) environ pid
    for environ in $(grep -lszxF -- "$marker" "${processes[@]}"); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $ancestors == *" $pid "* ]] || left+=("$pid")
    done
}

for _ in $(seq 20); do
    find_left
    [ ${#left[@]} -eq 0 ] && { echo "No process of this run is left running."; exit 0; }
    sleep 0.5
done
echo "Processes of this run still running after its tests (now killed):"
for pid in "${left[@]}"; do
    echo "  $pid: $(tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null)"
    kill -KILL "$pid" 2> /dev/null
done
exit 1
