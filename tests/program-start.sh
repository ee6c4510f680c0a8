#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program in a session of the given kind and prints what its user would see: its
# output then "exit status N", or, for a start expected to show the window, whether its window
# showed on the X display. Every server it starts is stopped on the way out; every wait is
# bounded.
#
# Usage: program-start.sh PROGRAM CAPTION SESSION [VARIABLE=value...] [-- ARGUMENT...]
# SESSION is one of
#   none              no display at all
#   x                 the X server in DISPLAY (as xvfb-run starts it), the program authorized
#   x-no-cookie       that X server, the program with no authorization cookie
#   x-wrong-cookie    that X server, the program with a cookie of another server
#   weston            a headless Wayland compositor, and no X display
#   weston-bare-qt    the same, the program seeing Qt's plugins without its Wayland platform
#   weston-xwayland   a headless Wayland compositor with XWayland (WAYLAND_DISPLAY and DISPLAY)
# The VARIABLES are set after the session's. In an ARGUMENT, {display} stands for the session's
# X display. With OMSEL_EXPECT_WINDOW=1, the program is expected to show its window on the X
# display, and is closed once it has.
set -uo pipefail
usage="usage: program-start.sh PROGRAM CAPTION SESSION [VARIABLE=value...] [-- ARGUMENT...]"
program=${1:?$usage}
caption=${2:?$usage}
session=${3:?$usage}
shift 3
variables=()
while (($#)) && [[ $1 != -- ]]; do
    variables+=("$1")
    shift
done
(($#)) && shift
arguments=("$@")

# Bounds of every wait, in seconds: a server's start, the program's run.
server_start_limit=20
program_limit=${OMSEL_PROGRAM_LIMIT:-30}

scratch=$(mktemp -d)
server_pid=
cleanup() {
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null
        timeout 10 tail --pid="$server_pid" -f /dev/null
        kill -9 "$server_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "SESSION NOT READY: $*"
    exit 2
}

# Waits until the command succeeds, at most server_start_limit seconds.
wait_for() {
    local deadline=$((SECONDS + server_start_limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# A headless weston on a socket of its own, in a runtime directory of its own. With "xwayland",
# it also offers an X display, which it names in its log.
start_weston() {
    local runtime=$scratch/runtime socket=omsel-test-$$ options=()
    mkdir -m 700 "$runtime"
    [[ ${1:-} == xwayland ]] && options+=(--xwayland)
    XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" \
        --idle-time=0 --log="$scratch/weston.log" "${options[@]}" </dev/null >"$scratch/weston.out" 2>&1 &
    server_pid=$!
    wait_for test -S "$runtime/$socket" || fail "weston did not open its socket"
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket
    if [[ ${1:-} == xwayland ]]; then
        local listening='xserver listening on display \(:[0-9][0-9]*\)'
        wait_for grep -q "$listening" "$scratch/weston.log" || fail "XWayland did not start"
        DISPLAY=$(sed -n "s/.*$listening.*/\\1/p" "$scratch/weston.log" | head -n 1)
        export DISPLAY
    fi
}

# The program, copied beside a qt.conf that points Qt to a plugin folder holding every plugin
# installed but the Wayland ones.
hide_wayland_plugins() {
    local installed=${OMSEL_QT_PLUGINS:?OMSEL_QT_PLUGINS names Qt\'s plugin folder}
    local plugins=$scratch/plugins folder plugin
    mkdir -p "$plugins/platforms" "$scratch/bin"
    for folder in "$installed"/*/; do
        folder=$(basename "$folder")
        [[ $folder == platforms || $folder == wayland* ]] && continue
        ln -s "$installed/$folder" "$plugins/$folder"
    done
    for plugin in "$installed"/platforms/*; do
        [[ $(basename "$plugin") == *wayland* ]] || ln -s "$plugin" "$plugins/platforms/"
    done
    printf '[Paths]\nPlugins = %s\n' "$plugins" >"$scratch/bin/qt.conf"
    cp "$program" "$scratch/bin/"
    program=$scratch/bin/$(basename "$program")
}

x_display=${DISPLAY:-}
[[ $session == x* && -z $x_display ]] && fail "no X server in DISPLAY"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
[[ $session == x* ]] || unset XAUTHORITY
case $session in
none | x) ;;
x-no-cookie) export XAUTHORITY=$scratch/no-cookies ;;
x-wrong-cookie)
    xauth -q -f "$scratch/wrong-cookie" add "$x_display" . "$(mcookie)" 2>/dev/null
    export XAUTHORITY=$scratch/wrong-cookie
    ;;
weston) start_weston ;;
weston-bare-qt)
    start_weston
    hide_wayland_plugins
    ;;
weston-xwayland) start_weston xwayland ;;
*) echo "$usage" >&2 && exit 2 ;;
esac
[[ $session == x* ]] && export DISPLAY=$x_display
arguments=("${arguments[@]//\{display\}/${DISPLAY:-}}")
[[ ${#variables[@]} -gt 0 ]] && export "${variables[@]}"

if [[ ${OMSEL_EXPECT_WINDOW:-0} != 1 ]]; then
    timeout "$program_limit" "$program" "${arguments[@]}" 2>&1
    echo "exit status $?"
    exit 0
fi

# xdotool takes a POSIX extended regular expression.
whole_caption="^$(printf '%s' "$caption" | sed 's/[][\.*^$(){}+?|]/\\&/g')\$"
"$program" "${arguments[@]}" >"$scratch/output" 2>&1 &
program_pid=$!
if timeout "$program_limit" xdotool search --sync --onlyvisible --name "$whole_caption" \
    >/dev/null 2>&1; then
    echo "window shown on the X display"
else
    echo "no window on the X display"
fi
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
exit 0
