#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the tests of the real program on X and in Wayland sessions several times in a row and
prints how each one fared.

A tool to run by hand, not part of the tests: it shows whether the tests that depend on a
display, a window manager or compositor and the machine's pace pass every time, also while other
work keeps the processor busy. Each round runs, one after the other, the CTest labels wm, x11
(without valgrind's), program, screenreader and wayland-session of a build folder; at the end
it prints, for each test, how many times it ran, failed and was skipped, and each failing Qt
Test case with its count.
Each round's output is kept in the build folder, in repeat-tests/START-TIME/round-N.log.

    python3 scripts/repeat-tests.py [--runs N] [--build DIR] [--busy CORES] [--tests REGEX]

Options:
    --runs N       how many rounds (default: 5)
    --build DIR    a built build folder: build, or build-asan for the sanitizer build
                   (default: build)
    --busy CORES   how many cores another process keeps busy meanwhile, 0, 1 or 2 (default: 0)
    --tests REGEX  only the tests whose names match, within those labels

It exits with status 0 only when every round ran at least one test and CTest passed them all. A
test that failed or was skipped, a round where no test matched, or CTest failing in a way no
test's line tells, makes it exit with status 1. Stopped by Ctrl-C, it prints the rounds it
finished and exits with status 130: a run cut short has not passed.
"""

import argparse
import re
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

STOPPED = 130  # the status of a command stopped by Ctrl-C (128 + SIGINT)

ROOT = Path(__file__).resolve().parent.parent
LABELS = "wm|x11|program|screenreader|wayland-session"
EXCLUDED_LABELS = "valgrind"

# A test's line in CTest's output: "3/9 Test #12: tst_bureau_kwin ....***Failed  81.2 sec".
RESULT = re.compile(r"Test\s+#\d+: (\S+) \.*\s*(?:\*\*\*)?(.+?)\s+[\d.]+ sec$")
# A failing case in Qt Test's output.
FAILED_CASE = re.compile(r"^FAIL!  : (\S+?\(.*?\)|\S+)")


def busy_loops(cores):
    """Processes that each keep one core busy until they are ended."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(cores)]


def run_round(build, logs, number, tests):
    """Runs the labels once; returns each test's outcome, the failing cases, the log, and why
    CTest failed where no test's outcome says so (empty when it did not)."""
    command = ["ctest", "--test-dir", str(build), "--output-on-failure", "--no-tests=error",
               "-L", LABELS, "-LE", EXCLUDED_LABELS]
    if tests:
        command += ["-R", tests]
    log = logs / f"round-{number}.log"
    with log.open("w") as output:
        status = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT,
                                check=False).returncode
    outcomes = {}
    cases = []
    test = None
    # A failing test's output follows its line.
    for line in log.read_text(errors="replace").splitlines():
        if match := RESULT.search(line):
            test = match.group(1)
            outcomes[test] = match.group(2)
        elif match := FAILED_CASE.search(line):
            cases.append(f"{test}: {match.group(1)}")
    trouble = ""
    if not outcomes:
        trouble = f"no test ran (ctest exited with status {status})"
    elif status != 0 and all(outcome == "Passed" for outcome in outcomes.values()):
        trouble = f"ctest exited with status {status}"
    return outcomes, cases, log, trouble


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.splitlines()[0],
        epilog="\n".join(__doc__.splitlines()[2:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default="build")
    parser.add_argument("--busy", type=int, choices=(0, 1, 2), default=0)
    parser.add_argument("--tests")
    arguments = parser.parse_args()
    build = (ROOT / arguments.build).resolve()
    if not (build / "CTestTestfile.cmake").exists():
        sys.exit(f"repeat-tests.py: {build} is not a configured build folder")

    runs, failures, skips = Counter(), Counter(), Counter()
    failed_cases = Counter()
    troubles = []
    finished = 0
    stopped = False
    logs = build / "repeat-tests" / time.strftime("%Y%m%d-%H%M%S")
    logs.mkdir(parents=True)
    loops = busy_loops(arguments.busy)
    try:
        for number in range(1, arguments.runs + 1):
            outcomes, cases, log, trouble = run_round(build, logs, number, arguments.tests)
            if trouble:
                troubles.append(f"round {number}: {trouble} ({log})")
            for test, outcome in outcomes.items():
                runs[test] += 1
                if outcome == "Passed":
                    continue
                if outcome == "Skipped" or outcome.startswith("Not Run"):
                    skips[test] += 1
                else:
                    failures[test] += 1
            failed_cases.update(cases)
            bad = sorted(test for test, outcome in outcomes.items() if outcome != "Passed")
            said = " ".join(bad + ([trouble] if trouble else []) + [f"({log})"])
            print(f"round {number}/{arguments.runs}: {len(outcomes)} tests, "
                  f"{len(bad)} not passed {said}", flush=True)
            finished = number
    except KeyboardInterrupt:
        stopped = True
        print(f"stopped during round {finished + 1}", flush=True)
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()

    print(f"\n{finished} rounds in {arguments.build}, {arguments.busy} core(s) kept busy")
    width = max((len(test) for test in runs), default=4)
    print(f"{'test':<{width}}  runs  failures  skips")
    for test in sorted(runs):
        print(f"{test:<{width}}  {runs[test]:>4}  {failures[test]:>8}  {skips[test]:>5}")
    if failed_cases:
        print("\nfailing cases:")
        for case, count in failed_cases.most_common():
            print(f"  {count:>3}  {case}")
    if troubles:
        print("\nrounds that did not pass though no test failed:")
        for trouble in troubles:
            print(f"  {trouble}")
    if stopped:
        print(f"\nstopped by Ctrl-C after {finished} of {arguments.runs} rounds: not a pass")
        return STOPPED
    return 1 if failures or skips or troubles else 0


if __name__ == "__main__":
    sys.exit(main())
