#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a Plasma Wayland session of its own, as a user's desktop is: kwin_wayland as
# the compositor, headless, on one virtual screen of the given size, with XWayland for X
# programs, its default settings, a session bus and runtime folder of its own. The command gets
# the session's WAYLAND_DISPLAY and XWayland's DISPLAY from kwin, which starts it once both
# answer; XWayland started by kwin itself, without kwin_wayland_wrapper, takes local clients
# with no X authority (XAUTHORITY is empty). kwin offers its fake input protocol to every
# program, as the tests give input through it. Exits with the command's status, or 2 when the
# session did not start or ended before the command; kwin's output is shown then.
# Usage: with-kwin-session.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]
set -uo pipefail
usage="usage: with-kwin-session.sh WIDTHxHEIGHT COMMAND [ARGUMENT...]"
size=${1:?$usage}
shift
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] && (($# > 0)) || { echo "$usage" >&2; exit 2; }
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
fail() {
    echo "with-kwin-session.sh: $*" >&2
    exit 2
}

kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed (Debian's kwin-wayland)"
# XWayland makes its socket there, and refuses a folder others cannot write to.
if [[ -d /tmp/.X11-unix && $(stat -c %a /tmp/.X11-unix) != 1777 ]]; then
    fail "/tmp/.X11-unix has mode $(stat -c %a /tmp/.X11-unix): XWayland needs 1777"
fi
start=("$kwin")
# kwin_wayland carries a capability (CAP_SYS_RESOURCE) that a container may keep from every
# program, and then cannot run at all ("Operation not permitted"). Run by its loader it starts,
# without the capability; kwin then takes its own Qt platform only when told to, as it no longer
# finds its name in its command line.
if ! "$kwin" --version >/dev/null 2>&1; then
    loader=$(readelf -l "$kwin" | sed -n 's/.*program interpreter: \(.*\)\]$/\1/p')
    [[ -n $loader ]] || fail "$kwin cannot be run, nor its program loader found"
    start=(env KWIN_FORCE_OWN_QPA=1 "$loader" "$kwin")
fi

session=$(mktemp -d)
trap 'rm -rf "$session"' EXIT
mkdir -m 700 "$session/runtime"
# The command runs with the caller's standard output and error (kept in 3 and 4, which kwin
# passes on), the caller's Qt platform, and records its status.
{
    echo '#!/usr/bin/env bash'
    echo 'exec >&3 2>&4 3>&- 4>&-'
    if [[ -v QT_QPA_PLATFORM ]]; then
        printf 'export QT_QPA_PLATFORM=%q\n' "$QT_QPA_PLATFORM"
    fi
    printf '%q ' "$@"
    echo
    printf 'status=$?\necho $status >%q\nexit $status\n' "$session/status"
} >"$session/command"
chmod +x "$session/command"

# kwin, a Qt program itself, must not take the platform the caller gives the command.
exec 3>&1 4>&2
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY \
    XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" \
    XDG_CACHE_HOME="$session/cache" XDG_DATA_HOME="$session/data" \
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    dbus-run-session -- "${start[@]}" --virtual --xwayland --width "$width" --height "$height" \
    --socket omsel-kwin --no-lockscreen --exit-with-session "$session/command" \
    >"$session/log" 2>&1
if [[ ! -f $session/status ]]; then
    echo "with-kwin-session.sh: kwin_wayland ended before the command did:" >&2
    cat "$session/log" >&2
    exit 2
fi
exit "$(<"$session/status")"
