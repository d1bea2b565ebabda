#!/usr/bin/env bash
# Makes the .deb of a Linux build (build/main, or the folder given) and checks what it installs, as Debian and the
# software centres will: lintian on the package, appstreamcli on its metainfo and desktop entry, groff on its manual
# pages. Prints every complaint; fails on any that packaging/linux/known-complaints.txt does not list.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# cpack -G DEB needs dpkg-shlibdeps (dpkg-dev) and file; lintian checks manual pages with man-db.
bash scripts/deps.sh lintian appstream groff-base man-db dpkg-dev file
build=$(realpath "${1:-build/main}")
[ -f "$build/CPackConfig.cmake" ] || { echo "No Linux build in $build: configure and build it first" >&2; exit 1; }

work=$(mktemp -d /tmp/comline-packages.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && run_logged "$work/cpack.log" cpack -G DEB -B "$work/package")
deb=$(ls "$work"/package/*.deb)
dpkg-deb -x "$deb" "$work/installed"
echo "Checking $(basename "$deb")"

# Each check prints what its tool said and appends "tool tag" for each complaint to the list.
complaints=$work/complaints
: > "$complaints"

# lintian's hints of error and warning level are "E: package: tag details" on standard output; as root it also warns
# on standard error that it runs as root.
lintian "$deb" > "$work/lintian.out" 2> "$work/lintian.err" || true
sed 's/^/lintian: /' "$work/lintian.out"
awk '/^[EW]: / { print "lintian", $3 }' "$work/lintian.out" >> "$complaints"
if grep -v 'running with root privileges is not recommended' "$work/lintian.err" > "$work/lintian.failure"; then
    sed 's/^/lintian (stderr): /' "$work/lintian.failure"
    echo "lintian failed-to-run" >> "$complaints"
fi

# validate-tree checks each installed metainfo file as validate does, and that its desktop entry is installed too.
appstreamcli validate-tree --no-net "$work/installed" > "$work/appstream.out" 2>&1 || true
sed 's/^/appstreamcli: /' "$work/appstream.out"
awk '$1 ~ /^[EWI]:$/ { print "appstream", $3 }' "$work/appstream.out" >> "$complaints"

for page in "$work"/installed/usr/share/man/man1/*.1.gz; do
    zcat "$page" | groff -man -ww -z -Tutf8 > /dev/null 2> "$work/groff.err" || echo "groff failed" >> "$work/groff.err"
    if [ -s "$work/groff.err" ]; then
        sed "s|^|groff $(basename "$page"): |" "$work/groff.err"
        echo "groff $(basename "$page")" >> "$complaints"
    fi
done

known=$(grep -v '^#' packaging/linux/known-complaints.txt | grep . || true)
new=$(grep -vxF -f <(echo "$known") "$complaints" | sort -u || true)
gone=$(grep -vxF -f "$complaints" <(echo "$known") || true)
[ -z "$gone" ] || echo "No longer said, so it may leave packaging/linux/known-complaints.txt: $gone"
if [ -n "$new" ]; then
    echo "New complaints (not in packaging/linux/known-complaints.txt):" >&2
    echo "$new" >&2
    exit 1
fi
echo "Packages checked: only the complaints packaging/linux/known-complaints.txt lists"
