#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the release packages of the source's last commit as the README says, twice, from two
# clean clones at different paths, with different umasks, time zones and locales, and at
# different times: both builds must give the same bytes. Then checks the program in the package
# as Debian checks the programs in its archive: hardened (hardening-check; control-flow
# protection aside, which Debian 12's compiler does not add), stripped of its debug information
# and the compiler's notes, which the debug package holds under the program's build id; and
# lintian has no error or warning for either package. Last, a packager's CXXFLAGS and LDFLAGS
# reach the compiler and the linker with no build type overriding them.
# The builds go to one place on the machine, so that ccache serves the next run, whichever
# build directory it comes from.
# Usage: check-release-package.sh SOURCE_DIR PROGRAM_IN_PACKAGE
set -uo pipefail
usage="usage: check-release-package.sh SOURCE_DIR PROGRAM_IN_PACKAGE"
source_dir=${1:?$usage}
program=${2:?$usage}
skipped=77

for tool in git cmake ninja cpack dpkg-deb readelf hardening-check lintian flock; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool not found; run: bash scripts/setup.sh test" >&2
        exit 1
    fi
done
if ! commit=$(git -C "$source_dir" rev-parse --verify -q HEAD); then
    echo "SKIP: $source_dir is not a git checkout, so it has no commit to build"
    exit $skipped
fi
echo "making the release packages of commit $commit twice"
if [[ -n $(git -C "$source_dir" status --porcelain --untracked-files=no) ]]; then
    echo "(changes not committed are not in them)"
fi

exec {lock}>/run/lock/omseldravik-release-package-test.lock
if ! flock -w 1800 "$lock"; then
    echo "FAIL: another run of this test held the lock for 30 minutes" >&2
    exit 1
fi
work=/tmp/omseldravik-release-package-test
rm -rf "$work"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Usage: make_packages CLONE BUILD_DIR UMASK TZ LC_ALL
# Clones the commit and runs the README's recipe in it, under that umask, time zone and locale.
# The builder's flags and time, and ccache's rewriting of paths, are kept out of it.
make_packages() {
    local clone=$1 build=$2 log=$1.log
    mkdir -p "${clone%/*}"
    if ! (
        umask "$3"
        export TZ=$4 LC_ALL=$5
        unset SOURCE_DATE_EPOCH CXXFLAGS LDFLAGS CCACHE_BASEDIR
        set -e
        git clone -q --shared --no-checkout "$source_dir" "$clone"
        git -C "$clone" checkout -q --detach "$commit"
        cd "$clone"
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            "${launcher[@]}"
        cmake --build "$build" -j2 --target package
    ) >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "FAIL: making the packages in $clone (umask $3, TZ=$4, LC_ALL=$5)" >&2
        exit 1
    fi
}
first=$work/one/omseldravik
second=$work/another/place/further/down/copy
make_packages "$first" build-release 022 UTC C.UTF-8
make_packages "$second" out 002 Pacific/Chatham C

packages=()
for package in "$first"/build-release/*.deb "$first"/build-release/*.ddeb; do
    [[ -f $package ]] && packages+=("${package##*/}")
done
echo "made: ${packages[*]}"
if [[ ${#packages[@]} -ne 2 ]]; then
    fail "the recipe made ${#packages[@]} packages, not the program's and its debug package"
fi
for package in "${packages[@]}"; do
    again=$second/out/$package
    if [[ ! -f $again ]]; then
        fail "the second build made no $package"
    elif ! cmp -s "$first/build-release/$package" "$again"; then
        fail "the two builds of $package differ"
        if command -v diffoscope >/dev/null; then
            timeout 300 diffoscope --no-progress "$first/build-release/$package" "$again" \
                | head -n 80 >&2
        fi
    fi
done
[[ $failures -eq 0 ]] && echo "both builds gave the same bytes"

deb=$(printf '%s\n' "${packages[@]}" | grep -v -e -dbgsym_ | grep '\.deb$')
debug_deb=$(printf '%s\n' "${packages[@]}" | grep -e -dbgsym_)
if [[ -z $deb || -z $debug_deb ]]; then
    fail "no program package or no debug package among: ${packages[*]}"
    exit 1
fi
deb=$first/build-release/$deb
debug_deb=$first/build-release/$debug_deb
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
dpkg-deb -x "$debug_deb" "$tree"
shipped=$tree$program

if ! hardening-check --nocfprotection "$shipped"; then
    fail "the program in the package lacks a protection that Debian's programs have"
fi
sections=$(readelf -W -S "$shipped" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
for section in .comment .symtab .debug_info; do
    if grep -qxF "$section" <<<"$sections"; then
        fail "the program in the package still has its $section section"
    fi
done
build_id=$(readelf -n "$shipped" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
debug_file=$tree/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
if [[ -z $build_id ]]; then
    fail "the program in the package has no build id"
elif [[ ! -f $debug_file ]]; then
    fail "the debug package has no file for the program's build id $build_id"
elif ! readelf -W -S "$debug_file" 2>/dev/null | grep -q '\.debug_info '; then
    fail "${debug_file#"$tree"} holds no debug information"
elif ! readelf -p .gnu_debuglink "$shipped" 2>/dev/null | grep -qF "${build_id:2}.debug"; then
    fail "the program does not link to its debug file ${debug_file##*/}"
else
    echo "the program is stripped; its debug information is ${debug_file#"$tree"}"
fi

# Lintian shows the package's own overrides, each with its reason. A debug package may hold
# nothing but debug information, so its maintainer, the same as the program's, without the
# mail address the project does not have, is let through here instead of by an override.
lint() {
    local report
    report=$(lintian --fail-on none --display-info --show-overrides "$@" 2>&1)
    echo "$report"
    if grep -qE '^[EW]: ' <<<"$report"; then
        fail "lintian finds errors or warnings in ${*: -1}"
    fi
}
lint "$deb"
lint --suppress-tags malformed-contact "$debug_deb"

# A packager's flags, as Debian's builds pass them with no build type of their own, or with the
# release one: the compiler gets them as given, and nothing after them changes the optimisation.
packager_cxxflags="-g -O1 -fstack-protector-strong -Wformat -Werror=format-security"
packager_ldflags="-Wl,-z,relro -Wl,--as-needed"
for build_type in None Release; do
    build=$work/packager-$build_type
    if ! CXXFLAGS=$packager_cxxflags LDFLAGS=$packager_ldflags \
        cmake -S "$first" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$build_type \
        -DBUILD_TESTING=OFF >"$build.log" 2>&1; then
        cat "$build.log" >&2
        fail "configuring a $build_type build with a packager's flags"
        continue
    fi
    compile=$(grep -m1 -o '"command": "[^"]*OmselDravik\.cpp[^"]*"' "$build/compile_commands.json")
    link=$(ninja -C "$build" -t commands OmselDravik | tail -n 1)
    if [[ $compile != *"$packager_cxxflags"* ]]; then
        fail "a $build_type build does not compile with the packager's CXXFLAGS: $compile"
    elif [[ ${compile#*"$packager_cxxflags"} =~ \ -O ]]; then
        fail "a $build_type build overrides the packager's optimisation: $compile"
    fi
    if [[ $link != *"$packager_ldflags"* ]]; then
        fail "a $build_type build does not link with the packager's LDFLAGS: $link"
    fi
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the release packages are reproducible, hardened, with their debug package, and clean"
