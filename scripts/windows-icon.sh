#!/usr/bin/env bash
# Makes packaging/windows/comline.ico from packaging/comline.svg, the drawing the Linux desktop shows, at the sizes
# Windows asks for: 16 to 48 pixels for the title bar, the taskbar and Explorer's lists and icons at the usual display
# scalings, 256 for Explorer's large icons. The .ico is committed, so that building needs no rasteriser; run this
# after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh librsvg2-bin icoutils
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

images=()
for size in 16 24 32 48; do
    rsvg-convert --width "$size" --height "$size" packaging/comline.svg --output "$work/$size.png"
    images+=("$work/$size.png")
done
rsvg-convert --width 256 --height 256 packaging/comline.svg --output "$work/256.png"
# The 256-pixel image is kept as PNG inside the .ico (--raw), as Windows reads it since Vista; the others as bitmaps
# with an alpha channel, which every Windows reads.
icotool --create --output packaging/windows/comline.ico "${images[@]}" --raw "$work/256.png"
icotool --list packaging/windows/comline.ico
