#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every measurement on the X display in DISPLAY, the floor program and the game in turn,
# and prints the tools' tab-separated lines. Called by scripts/bench.sh, under Xvfb.
#   bench/measure.sh BUILD_DIR ROUNDS SOAK_GAMES
set -euo pipefail

build=$1
rounds=$2
soak_games=$3
probe=$build/bench/omsel-screen-probe
floor=(floor "$build/bench/omsel-floor" "Omsel Dravik floor")
# shellcheck source=/dev/null
source "$build/omsel-facts.sh"
game=(program "$build/OmselDravik" "$OMSEL_CAPTION")

export QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# On a GNOME-family desktop Qt loads its GTK platform theme, where one is installed.
on_gnome() {
    XDG_CURRENT_DESKTOP=GNOME "$probe" startup "$1-gnome" "${@:2}"
}

# The engine's figures, which Qt Test prints in milliseconds a call, as calls a second.
engine_speed() {
    "$build/bench/omsel-engine-speed" -csv | awk -F, '$3 == "\"WalltimeMilliseconds\"" {
        gsub(/"/, "", $1)
        printf "engine_per_s\tprogram\t%s\t%.0f\n", $1, 1000 / $4
    }'
}

# Start-ups alternate which program goes first, so that neither always follows the other.
startups() {
    for _ in 1 2; do
        "$probe" startup "${floor[@]}"
        "$probe" startup "${game[@]}"
        "$probe" startup "${game[@]}"
        "$probe" startup "${floor[@]}"
        on_gnome "${floor[@]}"
        on_gnome "${game[@]}"
        on_gnome "${game[@]}"
        on_gnome "${floor[@]}"
    done
}

echo "Warming up (font and library caches; not counted)" >&2
"$probe" startup "${floor[@]}" >/dev/null
"$probe" startup "${game[@]}" >/dev/null

for ((round = 1; round <= rounds; ++round)); do
    echo "Round $round of $rounds" >&2
    startups
    if ((round % 2)); then
        "$probe" floor "${floor[@]}"
        "$probe" game "${game[@]}"
    else
        "$probe" game "${game[@]}"
        "$probe" floor "${floor[@]}"
    fi
    engine_speed
    "$build/bench/omsel-paint-areas"
done

if ((soak_games > 0)); then
    echo "Soak: $soak_games games in a row" >&2
    "$probe" soak "${game[@]}" --games "$soak_games"
fi
