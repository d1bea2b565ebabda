# shellcheck shell=bash
# What the scripts share, sourced by them from the repository's root (source scripts/lib.sh): the build steps that
# keep cmake's output in a log and show it only when a step fails, the waits, and the ending of processes.

# run_logged LOG COMMAND...: runs the command with its output in LOG; if it fails, prints the log and ends the script.
run_logged() {
    local log=$1
    shift
    "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
}

# cmake_configure DIR CMAKE-ARGUMENTS...: configures a RelWithDebInfo build of the tree in DIR, with cmake's output in
# DIR.configure.log.
cmake_configure() {
    local dir=$1
    shift
    mkdir -p "$(dirname "$dir")"
    run_logged "$dir.configure.log" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# cmake_build DIR CMAKE-BUILD-ARGUMENTS...: builds in DIR, a job a core, with the output in DIR.build.log; if the
# build fails, prints the log's last 50 lines, where its errors are, and ends the script.
cmake_build() {
    local dir=$1
    shift
    cmake --build "$dir" -j "$(nproc)" "$@" > "$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; exit 1; }
}

# build_quietly DIR TARGET...: configures the tree in DIR as it is configured already, or by default, and builds the
# targets, showing only what cmake says on its error output.
build_quietly() {
    local dir=$1
    shift
    cmake -S . -B "$dir" > /dev/null
    cmake --build "$dir" -j "$(nproc)" --target "$@" > /dev/null
}

# wait_for SECONDS COMMAND...: runs the command every 50 ms until it succeeds; fails if it has not within SECONDS
# (whole seconds).
wait_for() {
    local deadline=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# wait_for_file SECONDS FILE PID: waits for the file that process PID makes; fails as soon as the process has ended
# without making it.
wait_for_file() {
    wait_for "$1" exists_or_ended "$2" "$3" && [ -e "$2" ]
}

exists_or_ended() {
    [ -e "$1" ] || ! kill -0 "$2" 2> /dev/null
}

# end_process PID... ends each process with SIGTERM, gives it 10 seconds to go, then kills it, so that no script
# waits for ever on a process that hangs on its way out, nor leaves it running. Returns 1 if one had to be killed,
# after naming it.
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
