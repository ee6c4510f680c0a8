#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs: to build and play it ("play", the default), also
# to run its tests ("test"), or also to measure it ("bench"). Does nothing when they are all
# there already.
set -euo pipefail

mode=${1:-play}
# Installed without the packages they recommend.
lean_packages=()
packages=(cmake ninja-build g++ qt6-base-dev fonts-liberation)
# Qt's own texts in French (a name box's menu).
packages+=(qt6-translations-l10n)
# The X server is asked directly what Qt does not tell (desktop/WindowSystem).
packages+=(pkgconf libxcb1-dev)
if [[ $mode == test || $mode == bench ]]; then
    packages+=(xvfb xauth xdotool valgrind)
    # The scripts run by hand, and their check, which stops one as Ctrl-C does, found by ps.
    packages+=(python3 procps)
    packages+=(desktop-file-utils appstream dpkg-dev file lintian)
    # Window managers the real program is tested under, and the tools that ask them things.
    packages+=(xfwm4 openbox wmctrl x11-utils dbus-daemon)
    # GNOME's and KDE's window managers, on X, KDE's with its usual title bars. It recommends the
    # whole Plasma desktop.
    packages+=(mutter)
    lean_packages+=(kwin-x11 kwin-style-breeze)
    # A headless Wayland compositor with XWayland, and Qt's Wayland platform, which the program
    # must not take.
    packages+=(weston xwayland qt6-wayland)
    # The release package's checks: hardening-check, and diffoscope to show what two builds
    # that should be the same have different. Their many recommended tools are not needed.
    lean_packages+=(devscripts diffoscope-minimal)
    # Wayland desktop sessions of their own: GNOME's compositor (mutter, above) and Plasma's; the
    # tests' input goes through mutter's remote desktop service on the session bus (Qt's D-Bus
    # module is in qt6-base-dev), and through kwin's fake input protocol (its description, and the
    # Wayland client library and code generator); their other program is a Qt Wayland window
    # (qt6-wayland).
    lean_packages+=(kwin-wayland plasma-wayland-protocols)
    packages+=(libwayland-dev)
    # The tests tell a click XWayland gave its root window alone by its input extension's events.
    packages+=(libxcb-xinput-dev)
    # A blind player's session: the screen reader and the accessibility bus.
    packages+=(orca at-spi2-core)
fi
if [[ $mode == bench ]]; then
    # The benchmark's probe moves the pointer through the XTEST extension.
    packages+=(libxcb-xtest0-dev)
    # Start-up on a GNOME-family desktop, where Qt loads its GTK platform theme.
    packages+=(qt6-gtk-platformtheme)
fi

# Prints those of the given packages that are not installed.
not_installed() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$package"
        fi
    done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t lean_missing < <(not_installed "${lean_packages[@]}")
[[ ${#missing[@]} -eq 0 && ${#lean_missing[@]} -eq 0 ]] && exit 0

installs=()
[[ ${#missing[@]} -eq 0 ]] || installs+=("apt-get install -y ${missing[*]}")
[[ ${#lean_missing[@]} -eq 0 ]] || installs+=("apt-get install -y --no-install-recommends ${lean_missing[*]}")
if [[ $EUID -ne 0 ]]; then
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get update$(printf ' && sudo %s' "${installs[@]}")" >&2
    exit 1
fi
echo "Installing ${missing[*]} ${lean_missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
for install in "${installs[@]}"; do
    $install -qq >/dev/null
done
