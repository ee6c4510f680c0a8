#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes, from OmselDravik.svg, the icon file OmselDravik.ico (64, 32 and 16 px) and the PNG
# images OmselDravik-SIZE.png that the desktop's icon theme gets, at each size it looks up.
set -euo pipefail
cd "$(dirname "$0")"

for tool in rsvg-convert convert icotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-icon.sh: $tool not found; install the tools with:" >&2
        echo "  apt-get install -y librsvg2-bin imagemagick icoutils" >&2
        exit 1
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" OmselDravik.svg -o "OmselDravik-$size.png"
done
for size in 64 32 16; do
    convert "OmselDravik-$size.png" -colors 256 "PNG8:$tmp/$size-8.png"
done

# Each -b sets the bit depth of the images named after it.
icotool -c -o OmselDravik.ico \
    -b 32 OmselDravik-64.png -b 8 "$tmp/64-8.png" \
    -b 32 OmselDravik-32.png -b 8 "$tmp/32-8.png" "$tmp/16-8.png"

got=$(icotool -l OmselDravik.ico |
    sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2x\3/' | xargs)
if [ "$got" != "64x64x32 64x64x8 32x32x32 32x32x8 16x16x8" ]; then
    echo "make-icon.sh: unexpected images in OmselDravik.ico: $got" >&2
    exit 1
fi
echo "wrote OmselDravik.ico ($got) and OmselDravik-{16,32,48,64,128,256}.png"
