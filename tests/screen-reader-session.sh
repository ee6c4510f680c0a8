#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a desktop session as a blind player has one, on the X server in DISPLAY and
# the session bus in DBUS_SESSION_BUS_ADDRESS, under a window manager (xvfb-run,
# dbus-run-session and support/with-window-manager.sh give these), or in a Wayland session
# (support/with-wayland-session.sh): the accessibility bus and the Orca screen reader, started
# here in a home of their own and ended with the command. Orca needs no speech server: it writes
# each utterance to its log as a "SPEECH OUTPUT:" line, at once, and the command finds that log
# in OMSEL_SPEECH_LOG, and what Orca printed in OMSEL_READER_OUTPUT.
# Exits with the command's status.
# Usage: screen-reader-session.sh COMMAND [ARGUMENT...]
set -euo pipefail
: "${DISPLAY:?no X server in DISPLAY}" "${DBUS_SESSION_BUS_ADDRESS:?no session bus}"
[[ $# -gt 0 ]] || { echo "usage: screen-reader-session.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

home=$(mktemp -d)
started=()
# Each part is asked to end, then made to once it has had a few seconds.
stop() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for _ in $(seq 50); do
        for pid in "${started[@]}"; do
            kill -0 "$pid" 2>/dev/null && { sleep 0.1; continue 2; }
        done
        break
    done
    for pid in "${started[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$home"
}
trap stop EXIT

export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
# A Wayland session's display is named within the session's runtime folder, which this one
# replaces.
if [[ -n ${WAYLAND_DISPLAY:-} && $WAYLAND_DISPLAY != /* ]]; then
    : "${XDG_RUNTIME_DIR:?a Wayland display with no runtime folder}"
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
fi
export XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/orca" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Orca's own hook for its user's settings: its log flushed at every line and kept to what it
# presents, and no speech server, whose absence it takes as silence.
cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<'PYTHON'
import orca.debug
import orca.settings
orca.debug.debugLevel = orca.debug.LEVEL_INFO
orca.debug.debugFile.reconfigure(line_buffering=True)
orca.settings.speechServerFactory = "none"
orca.settings.speechFactoryModules = []
PYTHON

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$home/accessibility-bus.log" 2>&1 &
started+=($!)
# Orca will not start while any Orca of the same user runs, in whatever session, and asks pgrep;
# here it is the only one in its session, even when other sessions run beside it.
mkdir "$home/bin"
printf '#!/bin/sh\nexit 1\n' >"$home/bin/pgrep"
chmod +x "$home/bin/pgrep"
export OMSEL_SPEECH_LOG=$home/speech.log OMSEL_READER_OUTPUT=$home/orca.log
PATH=$home/bin:$PATH orca --debug-file="$OMSEL_SPEECH_LOG" >"$OMSEL_READER_OUTPUT" 2>&1 &
started+=($!)

status=0
"$@" || status=$?
exit "$status"
