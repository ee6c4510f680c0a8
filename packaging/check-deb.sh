#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package with CPack, checks its contents and dependencies, and has lintian
# check it against Debian's policy: any error or warning fails. As root, it then installs the
# package with apt, starts the program its desktop entry names on a virtual X server, waits for
# its window, closes it and removes the package again. Exits 77 (skipped) after the first part
# when not root.
# FONTS is the package's dependency for the window's faces, alternatives included; TRANSLATIONS
# the package it only recommends.
# Usage: check-deb.sh BUILD_DIR APP_ID WINDOW_TITLE PROGRAM FONTS TRANSLATIONS
set -uo pipefail
usage="usage: check-deb.sh BUILD_DIR APP_ID WINDOW_TITLE PROGRAM FONTS TRANSLATIONS"
build=${1:?$usage}
app_id=${2:?$usage}
title=${3:?$usage}
installed_program=${4:?$usage}
fonts=${5:?$usage}
translations=${6:?$usage}
skipped=77

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool not found; run: bash scripts/setup.sh test" >&2
        exit 1
    fi
done

work=$(mktemp -d)
package=
cleanup() {
    if [[ -n $package ]]; then
        remove_package
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
debs=("$work"/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "FAIL: cpack made ${#debs[@]} Debian packages, not one: ${debs[*]##*/}" >&2
    exit 1
fi
deb=${debs[0]}
echo "made ${deb##*/}"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() {
    dpkg-deb -f "$deb" "$1"
}

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
name=$(field Package)
icons=./usr/share/icons/hicolor
for path in ".$installed_program" ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml $icons/scalable/apps/$app_id.svg \
    $icons/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$app_id.png \
    "./usr/share/man/man6/${installed_program##*/}.6.gz" \
    ./usr/share/doc/$name/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done
[[ $(field Section) == games ]] || fail "Section: $(field Section), not games"
depends=$(field Depends)
for dependency in libqt6widgets6 libqt6core6 libc6 "$fonts"; do
    [[ ", $depends, " == *", $dependency"[\ ,]* ]] || fail "Depends does not name $dependency: $depends"
done
recommends=$(field Recommends)
[[ $recommends == "$translations" ]] || fail "Recommends is '$recommends', not $translations"
[[ $depends != *"$translations"* ]] || fail "Depends names $translations: $depends"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description | wc -l) -ge 2 ]] || fail "no long description: $(field Description)"
if ((failures > 0)); then
    echo "$failures check(s) of the package failed" >&2
    exit 1
fi
echo "package contents and fields as expected; Depends: $depends"

# Informational tags and the package's own overrides, each with its reason, are shown too.
report=$(lintian --fail-on none --display-info --show-overrides "$deb" 2>&1)
checked=$?
echo "lintian:"
echo "$report"
if grep -q '^[EW]: ' <<<"$report"; then
    echo "FAIL: lintian reports errors or warnings (E: and W: above)" >&2
    exit 1
elif ((checked != 0)); then
    echo "FAIL: lintian could not check ${deb##*/}" >&2
    exit 1
fi

if [[ $EUID -ne 0 ]]; then
    echo "SKIP: installing the package needs root"
    exit $skipped
fi

for tool in apt-get flock xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool not found; run: bash scripts/setup.sh test" >&2
        exit 1
    fi
done

# The package is installed system-wide: one run at a time on this machine, whichever build
# directory it comes from.
exec {lock}>/run/lock/omseldravik-package-test.lock
if ! flock -w 600 "$lock"; then
    echo "FAIL: another run of this test held the lock for 10 minutes" >&2
    exit 1
fi

apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
installed() {
    dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null | grep -qvx 'not-installed'
}
remove_package() {
    if installed && ! apt_get remove "$name" >"$work/remove.log" 2>&1; then
        cat "$work/remove.log" >&2
        echo "FAIL: apt-get remove $name" >&2
        return 1
    fi
}

if installed; then
    echo "$name was left installed, by an earlier run or by hand: removing it first"
    remove_package || exit 1
fi
# The machine is to be left as it was, so nothing but the package may come in with it.
others=$(apt_get install --simulate "$deb" 2>&1 \
    | sed -n 's/^Inst \([^ ]*\).*/\1/p' | grep -vx "$name")
if [[ -n $others ]]; then
    echo "FAIL: installing the package would also install: $others" >&2
    echo "      install them first: bash scripts/setup.sh test" >&2
    exit 1
fi
package=$name
if ! apt_get install "$deb" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: apt-get install ${deb##*/}" >&2
    exit 1
fi

# The program the desktop entry starts, found as the desktop finds it.
program=$(command -v "$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")")
if [[ $program != "$installed_program" ]]; then
    echo "FAIL: the desktop entry starts '$program', not $installed_program" >&2
    exit 1
fi

# With no window manager to pass on a close request, the program is ended as a session's end
# ends it.
show_window='
    "$1" &
    pid=$!
    timeout 60 xdotool search --sync --name "$2" >/dev/null
    shown=$?
    kill "$pid"
    wait "$pid"
    exit $shown'
if ! env -u QT_QPA_PLATFORM xvfb-run -a --server-args="-screen 0 1280x1024x24 -noreset" \
    bash -c "$show_window" show_window "$program" "$title"; then
    fail "no window captioned '$title' within 60 s of starting $program"
fi

package=
remove_package || fail "the package could not be removed"
installed && fail "$name is still installed"
[[ -e $installed_program ]] && fail "$installed_program is still there"
if ((failures > 0)); then
    exit 1
fi
echo "installed ${deb##*/}, its window '$title' showed, and it is removed again"
