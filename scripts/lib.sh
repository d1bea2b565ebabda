# shellcheck shell=bash
# What the scripts share, sourced by them from the repository's root (source scripts/lib.sh): the build steps that
# keep cmake's output in a log and show it only when a step fails, the clock, the waits, and the ending of processes.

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

# cmake_build [--progress] DIR CMAKE-BUILD-ARGUMENTS...: builds in DIR, a job a core, with cmake's output in
# DIR.build.log; with --progress its progress lines ("[ 42%] Building CXX object ...") are shown too, for a person
# waiting. A DIR that is missing or configured otherwise is configured first as cmake_configure does; a build
# reconfigures itself when a CMakeLists.txt changed. If the build fails, prints the log's last 50 lines, where its
# errors are, and ends the script.
cmake_build() {
    local progress=false
    if [ "$1" = --progress ]; then
        progress=true
        shift
    fi
    local dir=$1 log=$1.build.log
    shift
    if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$dir/CMakeCache.txt" 2> /dev/null)" != RelWithDebInfo ]; then
        $progress && echo "Configuring with cmake..."
        cmake_configure "$dir"
    fi
    local -
    set -o pipefail
    if ! cmake --build "$dir" -j "$(nproc)" "$@" 2>&1 | tee "$log" | show_progress "$progress"; then
        tail -50 "$log"
        echo "The build failed; its whole output is in $log."
        exit 1
    fi
}

# show_progress true|false: shows cmake's progress lines read from standard input, or nothing. On a terminal they
# are one line that updates, elsewhere one line each.
show_progress() {
    local line width
    if ! $1; then
        cat > /dev/null
    elif [ -t 1 ]; then
        width=$(($(tput cols 2> /dev/null || echo 80) - 1))
        while IFS= read -r line; do
            [[ $line == "["*"%]"* ]] && printf '\r\033[K%s' "${line:0:width}"
        done
        printf '\r\033[K'
    else
        grep --line-buffered '^\[ *[0-9]*%\]' || true
    fi
}

# now_us: the time in microseconds, from the shell's own clock.
now_us() {
    echo "${EPOCHREALTIME/[.,]/}"
}

# wait_for SECONDS COMMAND...: runs the command every 50 ms until it succeeds; fails if it has not within SECONDS
# (whole seconds).
wait_for() {
    local deadline=$(($(now_us) + $1 * 1000000))
    shift
    until "$@"; do
        [ "$(now_us)" -lt "$deadline" ] || return 1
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
