#!/bin/sh
# Runs a Windows program under Wine for ctest, with Wine's output going through a file.
# Helpers that Wine starts on the way (the desktop process, services) inherit the program's
# output and outlive it; had they a pipe from ctest, ctest would wait for them to exit.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" > "$output" 2>&1
status=$?
cat "$output"
exit $status
