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

# Runs a build's tests. A test that did not run, or skipped a case, fails the run as one that
# failed does: what was not tested has not passed.
run_tests() {
    local dir=$1 log status
    log=$(mktemp)
    ctest --test-dir "$dir" --output-on-failure | tee "$log"
    status=${PIPESTATUS[0]}
    if grep -q "^The following tests did not run:" "$log"; then
        echo "test.sh: tests in $dir skipped a case or did not run (listed above): not a pass" >&2
        status=1
    fi
    rm -f "$log"
    return "$status"
}

status=0
echo "== Tests =="
run_tests build || status=1
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
run_tests build-asan || status=1
exit $status
