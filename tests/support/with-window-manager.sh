#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the X server in DISPLAY under a window manager, as a user's session has one:
# starts the window manager with its default settings, waits until it manages the screen, runs
# the command, then ends the window manager. Exits with the command's status, or 2 when the
# window manager did not start; its output is shown when it did not start or ended early.
# Usage: with-window-manager.sh WINDOW_MANAGER COMMAND [ARGUMENT...]
#   WINDOW_MANAGER is xfwm4, openbox, mutter (GNOME's, on X) or kwin (KDE's, on X); or
#   kwin-follows-pointer: kwin set to give the keyboard to the window under the pointer, only
#   after a delay longer than any test waits, and to do nothing on a click in an inactive window
#   (choices of KDE's settings). A window that comes back to the user on a click there does so
#   by its own doing.
# Compose it with the other parts of a session, on an X server that does not reset once its last
# client has gone (kwin connects twice as it starts, and may find none in between), e.g.:
#   xvfb-run --auto-servernum --server-args=-noreset dbus-run-session -- \
#       with-window-manager.sh xfwm4 my-test
set -uo pipefail
usage="usage: with-window-manager.sh xfwm4|openbox|mutter|kwin|kwin-follows-pointer COMMAND \
[ARGUMENT...]"
manager=${1:?$usage}
shift
(($# > 0)) || { echo "$usage" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "with-window-manager.sh: DISPLAY is not set" >&2; exit 2; }

name=${manager%-follows-pointer}
case $manager in
    # Without compositing, as on the X servers the tests use: the screen shows what is drawn.
    xfwm4) start=(xfwm4 --compositor=off --sm-client-disable) ;;
    openbox) start=(openbox --sm-disable) ;;
    # mutter composites whatever it is told.
    mutter) start=(mutter --x11 --replace --sm-disable) ;;
    # kwin is a Qt program, which would take the platform the tests give the program.
    kwin | kwin-follows-pointer)
        start=(env QT_QPA_PLATFORM=xcb KWIN_COMPOSE=N kwin_x11 --replace) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac

# Default settings, whatever the user running the tests has chosen, and nothing written to their
# home: the window manager, and the session bus started for it when none is given, through
# which xfwm4, mutter and kwin read some of theirs, read them from here.
settings=$(mktemp -d)
own=(XDG_CONFIG_HOME="$settings/config" XDG_CACHE_HOME="$settings/cache"
     XDG_DATA_HOME="$settings/data")
if [[ $manager == kwin-follows-pointer ]]; then
    mkdir -p "$settings/config"
    cat >"$settings/config/kwinrc" <<'EOF'
[Windows]
FocusPolicy=FocusFollowsMouse
DelayFocusInterval=600000

[MouseBindings]
CommandWindow1=Nothing
EOF
fi
manager_pid=
bus_pid=
stop() {
    local pid
    for pid in $manager_pid $bus_pid; do
        kill "$pid" 2>/dev/null
    done
    [[ -n $manager_pid ]] && wait "$manager_pid" 2>/dev/null
    rm -rf "$settings"
}
trap stop EXIT
trap 'exit 130' INT TERM
bus=${DBUS_SESSION_BUS_ADDRESS:-}
if [[ -z $bus ]]; then
    { read -r bus && read -r bus_pid; } < <(env "${own[@]}" dbus-daemon --session --fork \
                                                --print-address=1 --print-pid=1)
    [[ -n $bus_pid ]] || { echo "with-window-manager.sh: no session bus started" >&2; exit 2; }
fi
env "${own[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" "${start[@]}" >"$settings/log" 2>&1 &
manager_pid=$!

# A window manager that follows the desktop's conventions names itself on the root window once
# it manages the screen.
ready=false
for ((tries = 0; tries < 300; tries++)); do
    if ! kill -0 "$manager_pid" 2>/dev/null; then
        break
    fi
    if wmctrl -m 2>/dev/null | grep -qix "name: $name"; then
        ready=true
        break
    fi
    sleep 0.1
done
if ! $ready; then
    echo "with-window-manager.sh: $name did not start managing $DISPLAY within 30 s:" >&2
    cat "$settings/log" >&2
    exit 2
fi

"$@"
status=$?
if ! kill -0 "$manager_pid" 2>/dev/null; then
    echo "with-window-manager.sh: $name ended before the command did:" >&2
    cat "$settings/log" >&2
fi
exit $status
