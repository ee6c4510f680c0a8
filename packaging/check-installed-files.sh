#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch directory under the /usr prefix and checks what the desktop
# reads there: the desktop entry, the AppStream metainfo and the icon at every size, each with
# the freedesktop tools. Installed under another prefix, the desktop entry and the manual page
# must name the program there.
# Usage: check-installed-files.sh BUILD_DIR APP_ID
set -uo pipefail
build=${1:?usage: check-installed-files.sh BUILD_DIR APP_ID}
app_id=${2:?usage: check-installed-files.sh BUILD_DIR APP_ID}

for tool in desktop-file-validate appstreamcli file; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool not found; run: bash scripts/setup.sh test" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Usage: install_build DESTDIR PREFIX
install_build() {
    if ! DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        echo "FAIL: cmake --install $build --prefix $2" >&2
        exit 1
    fi
}
destdir=$work/root
install_build "$destdir" /usr
usr=$destdir/usr

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
desktop_key() {
    sed -n "s/^$1=//p" "$desktop_entry"
}

desktop_entry=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

if [[ -f $desktop_entry ]]; then
    desktop-file-validate "$desktop_entry" || fail "desktop-file-validate $desktop_entry"
    program=$(desktop_key Exec)
    [[ $program == /usr/* && -x $destdir$program ]] \
        || fail "Exec=$program is not a program installed under /usr"
    [[ $(desktop_key Icon) == "$app_id" ]] || fail "Icon=$(desktop_key Icon), not $app_id"
    [[ ";$(desktop_key Categories)" == *\;Game\;* ]] || fail "not in the Game category"
else
    fail "no desktop entry at ${desktop_entry#"$destdir"}"
fi

if [[ -f $metainfo ]]; then
    appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate $metainfo"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
        || fail "the metainfo does not launch $app_id.desktop"
else
    fail "no metainfo at ${metainfo#"$destdir"}"
fi

icons=$usr/share/icons/hicolor
for size in 16 32 48 64 128 256; do
    icon=$icons/${size}x$size/apps/$app_id.png
    kind=$(file -b "$icon")
    [[ $kind == "PNG image data, $size x $size,"* ]] \
        || fail "${icon#"$destdir"} is not a $size x $size PNG image: $kind"
done
icon=$icons/scalable/apps/$app_id.svg
[[ $(file -b "$icon") == *SVG* ]] || fail "${icon#"$destdir"} is not an SVG drawing"

other_prefix=/opt/omseldravik
install_build "$work/other" "$other_prefix"
desktop_entry=$work/other$other_prefix/share/applications/$app_id.desktop
program=$(desktop_key Exec)
[[ $program == "$other_prefix"/* && -x $work/other$program ]] \
    || fail "under $other_prefix, Exec=$program is not a program installed there"
manual=$work/other$other_prefix/share/man/man6/${program##*/}.6.gz
zgrep -qF "$program" "$manual" 2>/dev/null \
    || fail "under $other_prefix, no manual page ${manual#"$work/other"} naming $program"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed files valid: program, desktop entry, metainfo, icons at 16 to 256 px and scalable;"
echo "under $other_prefix, the desktop entry and the manual page name $program"
