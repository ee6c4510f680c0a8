#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a Wayland desktop session of its own, as GNOME's or Plasma's: its own session
# bus, runtime folder and default settings, the compositor headless on one virtual monitor, and
# XWayland beside it. The command finds DISPLAY, XAUTHORITY, WAYLAND_DISPLAY and
# OMSEL_COMPOSITOR set, and XDG_RUNTIME_DIR. Ends the compositor afterwards, and exits with the
# command's status, or 2 when the session did not start, with what the compositor said.
# Usage: with-wayland-session.sh mutter|kwin WIDTHxHEIGHT COMMAND [ARGUMENT...]
#   mutter  GNOME's compositor
#   kwin    Plasma's compositor
set -uo pipefail
usage="usage: with-wayland-session.sh mutter|kwin WIDTHxHEIGHT COMMAND [ARGUMENT...]"
compositor=${1:?$usage}
size=${2:?$usage}
shift 2
(($# > 0)) || { echo "$usage" >&2; exit 2; }
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "$usage" >&2; exit 2; }
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}

fail() {
    echo "with-wayland-session.sh: $*" >&2
    exit 2
}

# A session bus of its own, which the compositor's services and the command share.
if [[ -z ${OMSEL_OWN_SESSION_BUS:-} ]]; then
    OMSEL_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$compositor" "$size" "$@"
fi
unset OMSEL_OWN_SESSION_BUS

# XWayland's sockets are in /tmp/.X11-unix, which mutter requires to be world-writable and
# sticky, as a system's boot makes it.
if [[ ! -d /tmp/.X11-unix ]]; then
    mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
fi
if [[ $(stat -c %a /tmp/.X11-unix) != 1777 ]]; then
    chmod 1777 /tmp/.X11-unix 2>/dev/null \
        || fail "/tmp/.X11-unix is not mode 1777, and cannot be made so: XWayland would not start"
fi

# Bound of the session's start, in seconds.
start_limit=60
scratch=$(mktemp -d)
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config \
       XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
mkdir -m 700 "$XDG_RUNTIME_DIR"
log=$scratch/compositor.log
socket=omsel-wayland-$$
compositor_pid=
stop() {
    if [[ -n $compositor_pid ]]; then
        kill "$compositor_pid" 2>/dev/null
        timeout 10 tail --pid="$compositor_pid" -f /dev/null
        kill -9 "$compositor_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

not_started() {
    echo "with-wayland-session.sh: $compositor did not start: $*; it said:" >&2
    cat "$log" >&2
    exit 2
}

# Waits until the command succeeds while the compositor runs, at most start_limit seconds.
wait_for() {
    local deadline=$((SECONDS + start_limit))
    until "$@"; do
        kill -0 "$compositor_pid" 2>/dev/null || not_started "it ended"
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The X display the compositor's log names, and the X authority file in the runtime folder.
display_named() {
    DISPLAY=$(sed -n "s/.*$1.*/\\1/p" "$log" | head -n 1)
    [[ -n $DISPLAY ]]
}
authority_made() {
    XAUTHORITY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name "$1" | head -n 1)
    [[ -n $XAUTHORITY && -s $XAUTHORITY ]]
}

case $compositor in
    mutter)
        mutter --wayland --headless --virtual-monitor "${width}x${height}" \
            --wayland-display "$socket" </dev/null >"$log" 2>&1 &
        compositor_pid=$!
        wait_for display_named 'Using public X11 display \(:[0-9]*\)' \
            || not_started "it named no X display"
        wait_for authority_made '.mutter-Xwaylandauth.*' \
            || not_started "it made no X authority file"
        ;;
    kwin)
        # kwin is a Qt program, which would take the platform the tests give the program.
        # Where the system cannot grant the raised limits kwin_wayland asks for as a file
        # capability, it is refused at once; a copy of it without the capability runs.
        kwin=kwin_wayland
        if ! kwin_wayland --version >/dev/null 2>&1; then
            mkdir "$scratch/bin" && cp "$(command -v kwin_wayland)" "$scratch/bin/" \
                || fail "cannot copy kwin_wayland"
            kwin=$scratch/bin/kwin_wayland
        fi
        # kwin tells the X display, and the X authority file when it makes one, only to the
        # programs it starts: one of them writes them in the log.
        cat >"$scratch/tell-display" <<'END'
#!/bin/sh
echo "Using X display ($DISPLAY)"
echo "X authority (${XAUTHORITY:-})"
END
        chmod +x "$scratch/tell-display"
        env -u QT_QPA_PLATFORM KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
            "$kwin" --virtual --xwayland --width "$width" --height "$height" \
            --socket "$socket" --no-lockscreen --no-global-shortcuts "$scratch/tell-display" \
            </dev/null >"$log" 2>&1 &
        compositor_pid=$!
        wait_for display_named 'Using X display (\(:[0-9]*\))' \
            || not_started "it named no X display"
        XAUTHORITY=$(sed -n 's/^X authority (\(.*\))$/\1/p' "$log" | head -n 1)
        ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
[[ -n $XAUTHORITY ]] || unset XAUTHORITY
export DISPLAY XAUTHORITY WAYLAND_DISPLAY=$socket OMSEL_COMPOSITOR=$compositor
wait_for test -S "$XDG_RUNTIME_DIR/$socket" || not_started "it opened no Wayland socket"
wait_for xdpyinfo >/dev/null 2>&1 || not_started "XWayland on $DISPLAY did not answer"

"$@"
status=$?
if ! kill -0 "$compositor_pid" 2>/dev/null; then
    echo "with-wayland-session.sh: $compositor ended before the command did; it said:" >&2
    cat "$log" >&2
fi
exit $status
