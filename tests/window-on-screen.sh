#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program on the X server in DISPLAY, a screen of WIDTH x HEIGHT pixels, at scale
# factors that make the window too wide for the place the layout gives it, and checks that it
# was moved just enough to lie on the screen: against its right edge. (At scale 1 it fits, and
# the test of the whole program checks that it keeps its place.)
# Usage: window-on-screen.sh PROGRAM CAPTION WIDTH HEIGHT
set -uo pipefail
usage="usage: window-on-screen.sh PROGRAM CAPTION WIDTH HEIGHT"
program=${1:?$usage}
caption=${2:?$usage}
width=${3:?$usage}
height=${4:?$usage}
# xdotool takes a POSIX extended regular expression.
whole_caption="^$(printf '%s' "$caption" | sed 's/[][\.*^$(){}+?|]/\\&/g')\$"
failures=0

check() {
    local scale=$1 pid window X Y WIDTH HEIGHT
    QT_SCALE_FACTOR=$scale "$program" &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "$whole_caption" | head -n 1)
    if [[ -z $window ]]; then
        echo "FAIL: at scale $scale no window captioned \"$caption\" showed"
        failures=$((failures + 1))
    else
        eval "$(xdotool getwindowgeometry --shell "$window")"
        local right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
        if ((right > width || bottom > height || X < 0 || Y < 0)); then
            echo "FAIL: at scale $scale the window lies at ${X},${Y} ${WIDTH}x${HEIGHT}," \
                 "off the ${width}x${height} screen"
            failures=$((failures + 1))
        elif ((right != width)); then
            echo "FAIL: at scale $scale the window lies at ${X},${Y} ${WIDTH}x${HEIGHT}," \
                 "moved further than it needs from the screen's right edge"
            failures=$((failures + 1))
        else
            echo "scale $scale: window at ${X},${Y} ${WIDTH}x${HEIGHT}"
        fi
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

for scale in 1.5 2; do
    check "$scale"
done
exit $((failures > 0))
