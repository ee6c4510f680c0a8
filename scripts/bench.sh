#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds the game in Release with the benchmark tools (in build-bench) and measures it
# side by side with a minimal Qt Widgets program of the same size, under Xvfb; prints one table.
# About four minutes a round, three rounds unless told otherwise, then a soak of 500 quick games
# in a row (40 to 60 minutes; --soak 0 leaves it out):
#   bash scripts/bench.sh [--rounds N] [--soak GAMES]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=3
soak_games=500
while (($#)); do
    case $1 in
    --rounds) rounds=${2:?--rounds needs a number} ;;
    --soak) soak_games=${2:?--soak needs a number of games} ;;
    *) echo "usage: bash scripts/bench.sh [--rounds N] [--soak GAMES]" >&2 && exit 2 ;;
    esac
    shift 2
done

bash scripts/setup.sh bench

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DOMSEL_WARNINGS_AS_ERRORS=ON -DOMSEL_BENCH=ON >/dev/null
cmake --build "$build" -j2

results=$build/results
mkdir -p "$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# -noreset: by default the server resets whenever its last client leaves, which is between any
# two measurements here, and a client connecting meanwhile is refused.
xvfb-run --server-num=150 --auto-servernum \
    --server-args="-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    bash bench/measure.sh "$build" "$rounds" "$soak_games" >"$results/measurements.tsv"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "== Omsel Dravik against the floor program: median (min–max, n) =="
XDG_RUNTIME_DIR=$(mktemp -d) "$build/bench/omsel-bench-report" "$results/measurements.tsv" \
    "$results/fall-steps.png"
echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(free -g | awk '/^Mem:/ {print $2}') GiB;" \
    "Xvfb $(dpkg-query -W -f='${Version}' xvfb), Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)"
echo "Load average (1, 5, 15 min): $load_before before, $load_after after"
echo "Measurements: $results/measurements.tsv; plot of the fall: $results/fall-steps.png"
