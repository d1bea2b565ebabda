# Sourced by the scripts: end_process PID... ends each process with SIGTERM, gives it 10 seconds to go, then kills
# it, so that no script waits for ever on a process that hangs on its way out, nor leaves it running. Returns 1 if
# one had to be killed, after naming it.
end_process() {
    local pid status=0
    for pid in "$@"; do
        kill "$pid" 2> /dev/null || continue
        timeout 10 tail --pid="$pid" -f /dev/null && continue
        echo "process $pid ($(tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null)) did not end within 10 s of SIGTERM: killed" >&2
        kill -KILL "$pid" 2> /dev/null
        status=1
    done
    return "$status"
}
