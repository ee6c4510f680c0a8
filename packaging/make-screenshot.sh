#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png, the window in play, with the real program on a virtual X server:
# two named players, a few tokens down and the next token over a column.
# Usage: make-screenshot.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: make-screenshot.sh PROGRAM}")
cd "$(dirname "$0")/.."

for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-screenshot.sh: $tool not found; install the tools with:" >&2
        echo "  apt-get install -y xvfb xauth xdotool imagemagick" >&2
        exit 1
    fi
done

# Runs on the virtual display. The tokens are played from the keyboard, so that no pixel
# position of a column is needed here: the digit keys pick a column, Space drops the token. The
# drop row is the grid's top band, from y = 3 in the window.
play() {
    local program=$1 out=$2
    "$program" &
    local pid=$!
    local shown=1
    local window
    window=$(timeout 30 xdotool search --sync --name '^Omsel Dravik - v')
    type_name() {
        xdotool mousemove --window "$window" "$1" "$2" click --repeat 3 1
        xdotool key --window "$window" ctrl+a type --delay 20 "$3"
    }
    type_name 500 75 Ana
    type_name 500 115 Bruno
    # The new-game button keeps the focus; the grid comes before it in the tab order.
    xdotool mousemove --window "$window" 475 28 click 1
    xdotool key shift+Tab
    for column in 3 3 2 4 4 2 1; do
        xdotool key $((column + 1)) space
        sleep 1
    done
    xdotool key 6
    # The next token blinks: keep a shot with it over column 5, the only token the drop row shows.
    for _ in $(seq 20); do
        sleep 0.3
        import -window "$window" "$out"
        local ink
        ink=$(convert "$out" -crop "330x30+6+6" -colorspace Gray \
            -threshold 50% -format '%[fx:mean]' info:)
        if [[ $ink != 1 ]]; then
            shown=0
            break
        fi
    done
    kill "$pid"
    wait "$pid" || true
    if ((shown != 0)); then
        echo "make-screenshot.sh: the next token never showed" >&2
    fi
    return $shown
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
env -u QT_QPA_PLATFORM xvfb-run -a --server-args="-screen 0 1024x768x24 -noreset" \
    bash -c "set -euo pipefail; $(declare -f play); play \"\$@\"" play "$program" "$tmp/shot.png"
mkdir -p docs
convert "$tmp/shot.png" -strip docs/screenshot.png
echo "wrote docs/screenshot.png ($(identify -format '%wx%h' docs/screenshot.png))"
