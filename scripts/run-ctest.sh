#!/usr/bin/env bash
# Runs ctest in the current folder with --output-on-failure and the arguments given, then names each skipped test
# with the reason it printed, since ctest itself shows only "Skipped". Exits with ctest's status.
set -uo pipefail

results=$(mktemp /tmp/comline-ctest.XXXXXX)
trap 'rm -f "$results"' EXIT
status=0
ctest --output-on-failure --output-junit "$results" "$@" || status=$?
[ -s "$results" ] && python3 - "$results" <<'PYTHON'
import re
import sys
import xml.etree.ElementTree as tree


def reason(output):
    """A GoogleTest skip's message follows its "file:line: Skipped" line; any other test's output is its reason."""
    lines = [line.rstrip() for line in output.splitlines()]
    marks = [number for number, line in enumerate(lines) if re.search(r"[:)] Skipped$", line)]
    if marks:
        lines = lines[marks[0] + 1:]
        lines = lines[:next((n for n, line in enumerate(lines) if line.startswith("[")), len(lines))]
    return [line for line in lines if line.strip()][:5] or ["(no reason printed)"]


for case in tree.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is not None:
        print(f"Skipped {case.get('name')}: " + "\n    ".join(reason(case.findtext("system-out") or "")))
PYTHON
exit "$status"
