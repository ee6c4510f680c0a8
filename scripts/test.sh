#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test twice: a build with warnings as errors, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DOMSEL_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
    cmake --build "$dir"
}

build build -DCMAKE_BUILD_TYPE=Debug
build build-asan -DCMAKE_BUILD_TYPE=Debug -DOMSEL_SANITIZE=ON

status=0
echo "== Tests =="
ctest --test-dir build --output-on-failure || status=1
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir build-asan --output-on-failure || status=1
exit $status
