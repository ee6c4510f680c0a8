#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A/B of start-up: the floor program and variants of the game, each started in turn, the order
# rotating every round, on a fresh Xvfb server. A variant is NAME or NAME:VAR=VALUE,... and runs
# the game (or, for a name starting with "floor", the floor) with those environment variables. Prints, for each, the median start to first frame
# and its ratio to the floor's, the median CPU time until then and RSS 0.3 s after the frame.
#   bash bench/compare.sh BUILD_DIR ROUNDS VARIANT...
set -euo pipefail

build=$1
rounds=$2
shift 2
if [[ ${1:-} != in-xvfb ]]; then
    exec xvfb-run --server-num=160 --auto-servernum \
        --server-args="-screen 0 1280x1024x24 -nolisten tcp -noreset" \
        bash "$0" "$build" "$rounds" in-xvfb "$@"
fi
shift
probe=$build/bench/omsel-screen-probe
# shellcheck source=/dev/null
source "$build/omsel-facts.sh"
export QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
samples=$(mktemp)
trap 'rm -rf "$XDG_RUNTIME_DIR" "$samples"' EXIT

start() {
    local name=${1%%:*} settings=()
    [[ $1 == *:* ]] && IFS=, read -ra settings <<<"${1#*:}"
    if [[ $name == floor* ]]; then
        env "${settings[@]}" "$probe" startup "$name" "$build/bench/omsel-floor" "Omsel Dravik floor"
    else
        env "${settings[@]}" "$probe" startup "$name" "$build/OmselDravik" "$OMSEL_CAPTION"
    fi
}

subjects=(floor "$@")
for subject in "${subjects[@]}"; do start "$subject" >/dev/null; done
for ((round = 0; round < rounds; ++round)); do
    for ((i = 0; i < ${#subjects[@]}; ++i)); do
        start "${subjects[(i + round) % ${#subjects[@]}]}" >>"$samples"
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
of() { awk -F'\t' -v f="$1" -v s="$2" '$1 == f && $2 == s { print $4 }' "$samples" | median; }
floor_ms=$(of startup_ms floor)
printf '%-24s %10s %8s %10s %10s\n' variant first_ms ratio cpu_ms rss_mib
for subject in "${subjects[@]}"; do
    name=${subject%%:*}
    ms=$(of startup_ms "$name")
    awk -v n="$name" -v ms="$ms" -v floor="$floor_ms" -v cpu="$(of startup_cpu_ms "$name")" \
        -v rss="$(of rss_kib "$name")" \
        'BEGIN { printf "%-24s %10.1f %8.3f %10.1f %10.2f\n", n, ms, ms / floor, cpu, rss / 1024 }'
done
