#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building and testing comline need, only those missing.
set -euo pipefail

# Liberation Sans has the widths of the sans serif the window was drawn with, near enough that
# its captions fit as designed.
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev fonts-dejavu-core fonts-liberation
          clang libclang-rt-14-dev xvfb xauth xdotool xclip python3)

missing=()
for package in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
