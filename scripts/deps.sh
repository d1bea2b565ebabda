#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building and testing comline need, only those missing.
# apt's own output is shown only when the install fails.
set -euo pipefail

# Liberation Sans has the widths of the sans serif the window was drawn with, near enough that
# its captions fit as designed. libxcb1-dev: the window tells a broken display connection from
# Qt's other complaints. The window's accessibility tests turn accessibility on as a
# screen reader's bridge does, through Qt's platform interface (qt6-base-private-dev); the
# screen reader's end-to-end test reads the window over a private accessibility bus (dbus,
# at-spi2-core) with pyatspi.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-base-private-dev libxcb1-dev fonts-dejavu-core fonts-liberation
          clang libclang-rt-14-dev xvfb xauth xdotool xclip python3
          dbus at-spi2-core python3-pyatspi)

missing=()
for package in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing with apt-get (a minute or more): ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
[ -z "$sudo" ] || sudo -v
if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } > "$log" 2>&1 < /dev/null; then
    cat "$log"
    echo "Installing failed (apt-get's output above)." >&2
    exit 1
fi
