#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plants one fault at a time in the program's sources and prints the ones the tests miss.

A tool to run by hand, not part of the tests: it sets no score and counts nothing but what it
prints. Each fault is a slip a developer could make where it changes what a user sees, hears or
relies on: a flipped comparison, a bound off by one, a call left out (a repaint, an
announcement), two arguments swapped, a condition negated, a constant changed. For each one it
rebuilds what the chosen tests need, runs them, and puts the file back, whatever happens,
Ctrl-C included. A fault that does not build is skipped; one the tests pass with is a survivor,
printed as file:line and the change.

    python3 scripts/plant-faults.py [options] PATH[:FIRST-LAST]...

PATH is a source file or a folder (its .cpp and .h files); FIRST-LAST limits a file to those
lines (a single number, to that line), and several may follow, comma-separated. Options:
    --labels REGEX   the CTest labels to run (default: the quick loop, rules|startup|controls|window)
    --tests REGEX    only the tests whose names match, within those labels
    --build DIR      a configured build folder (default: build)
    --only OPS       the operators to use, comma-separated (default: all; --list shows them)
    --list           print the faults it would plant, and plant none

For instance, the rules against their own tests, then the survivors' lines against the real
program:
    python3 scripts/plant-faults.py --labels rules rules/
    python3 scripts/plant-faults.py --labels 'x11|wm' ui/Main.cpp:150-190
"""

import argparse
import re
import signal
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TEST_TIMEOUT = 90  # seconds a test may run with a fault planted (a loop or a box that never ends);
# a test labelled with a longer TIMEOUT of its own keeps it

# Comparisons and logic: each operator with the one a slip puts in its place.
SWAPS = {
    "flip-compare": [(" == ", " != "), (" != ", " == ")],
    "bound": [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > ")],
    "logic": [(" && ", " || "), (" || ", " && ")],
    "min-max": [("std::min(", "std::max("), ("std::max(", "std::min(")],
    "bool": [("true", "false"), ("false", "true")],
    "off-by-one": [(" + 1", ""), (" - 1", "")],
}

# Lines that are not statements a slip could change the program's behaviour through.
SKIP = re.compile(r"^\s*(//|#|\*|/\*)|static_assert|SPDX|Q_OBJECT|^\s*$")
CALL_STATEMENT = re.compile(r"^(\s*)((?:emit )?(?:[\w:]+(?:->|\.))*[A-Za-z_]\w*\(.*\));\s*$")
CONDITION = re.compile(r"\b(if|while) \((.*)\)( \{|)\s*$")
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
TWO_ARGUMENTS = re.compile(r"\b(\w+)\(([\w.:>-]+(?:\(\))?), ([\w.:>-]+(?:\(\))?)\)")


def in_string(line, at):
    return line[:at].count('"') % 2 == 1


def substitutions(line, old, new, operator):
    start = line.find(old)
    while start != -1:
        if not in_string(line, start):
            yield operator, line[:start] + new + line[start + len(old):]
        start = line.find(old, start + 1)


def faults_of_line(line, previous):
    """Every fault planted in one line, as (operator, the changed line), each change once."""
    seen = {line}
    for operator, changed in all_faults_of_line(line, previous):
        if changed not in seen:
            seen.add(changed)
            yield operator, changed


def all_faults_of_line(line, previous):
    if SKIP.search(line):
        return
    for operator, pairs in SWAPS.items():
        for old, new in pairs:
            if operator == "bool" and not re.search(r"\b" + old + r"\b", line):
                continue
            yield from substitutions(line, old, new, operator)
    call = CALL_STATEMENT.match(line)
    statement_start = SKIP.search(previous) or previous.rstrip().endswith((";", "{", "}", ":"))
    if call and statement_start and not re.match(r"\s*(return|throw|delete|case)\b", line):
        # Kept in the source, so that the arguments it alone used still count as used.
        yield "remove-call", f"{call.group(1)}if (false) {{ {call.group(2).strip()}; }}"
    condition = CONDITION.search(line)
    if condition:
        init, _, test = condition.group(2).rpartition("; ")
        init = init + "; " if init else ""
        negated = f"{condition.group(1)} ({init}!({test})){condition.group(3)}"
        yield "negate", line[:condition.start()] + negated + "\n"
    for match in NUMBER.finditer(line):
        if in_string(line, match.start()) or "[" in line[:match.start()][-1:]:
            continue
        value = int(match.group(1))
        changed = str(value + 1 if value < 2 else value * 2)
        yield "constant", line[:match.start()] + changed + line[match.end():]
    for match in TWO_ARGUMENTS.finditer(line):
        if match.group(2) != match.group(3) and not in_string(line, match.start()):
            swapped = f"{match.group(1)}({match.group(3)}, {match.group(2)})"
            yield "swap-arguments", line[:match.start()] + swapped + line[match.end():]


def sources(target):
    """The files a PATH[:FIRST-LAST,...] names, each with the lines to plant in."""
    path, _, ranges = target.partition(":")
    spans = [(int(span.split("-")[0]), int(span.split("-")[-1])) for span in ranges.split(",")] \
        if ranges else [(1, 10**9)]
    target = (ROOT / path).resolve()
    files = sorted(target.rglob("*.cpp")) + sorted(target.rglob("*.h")) if target.is_dir() \
        else [target]
    return [(f, lambda n: any(first <= n <= last for first, last in spans)) for f in files]


class Restorer:
    """Keeps the original text, on disk too, so that a run killed outright is undone by the next."""

    def __init__(self, build):
        self.saved = build / "plant-faults.saved"
        self.path = None
        self.original = None
        if self.saved.exists():
            path, _, original = self.saved.read_bytes().partition(b"\n")
            Path(path.decode()).write_bytes(original)
            self.saved.unlink()
            print(f"put back {path.decode()}, left planted by an earlier run", file=sys.stderr)

    def plant(self, path, changed):
        self.path, self.original = path, path.read_bytes()
        self.saved.write_bytes(str(path).encode() + b"\n" + self.original)
        path.write_bytes(changed.encode())

    def restore(self):
        if self.path is not None:
            self.path.write_bytes(self.original)
            self.saved.unlink(missing_ok=True)
            self.path = None


def run(command, **kwargs):
    return subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, **kwargs)


def tests_and_targets(arguments):
    listed = run(["ctest", "--test-dir", arguments.build, "-N", "-L", arguments.labels]
                 + (["-R", arguments.tests] if arguments.tests else [])).stdout
    tests = re.findall(r"Test\s+#\d+: (\S+)", listed)
    known = run(["ninja", "-C", arguments.build, "-t", "targets", "all"]).stdout
    targets = {t for t in tests if re.search(rf"^{re.escape(t)}:", known, re.M)}
    if len(targets) < len(tests) or re.search(r"x11|wm|program|screen|wayland|valgrind",
                                              arguments.labels):
        targets.add("OmselDravik")
    return tests, sorted(targets)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--labels", default="rules|startup|controls|window")
    parser.add_argument("--tests")
    parser.add_argument("--build", default="build")
    parser.add_argument("--only")
    parser.add_argument("--list", action="store_true")
    arguments = parser.parse_args()
    build = (ROOT / arguments.build).resolve()
    only = set(arguments.only.split(",")) if arguments.only else None

    faults = []
    for target in arguments.paths:
        for path, wanted in sources(target):
            lines = path.read_bytes().decode().splitlines(keepends=True)
            for number, line in enumerate(lines, 1):
                if wanted(number):
                    previous = lines[number - 2] if number > 1 else ""
                    for operator, changed in faults_of_line(line, previous):
                        if only is None or operator in only:
                            faults.append((path, number, operator, line, changed))
    if arguments.list:
        for path, number, operator, line, changed in faults:
            print(f"{path.relative_to(ROOT)}:{number}: {operator}: {changed.strip()}")
        return 0

    tests, targets = tests_and_targets(arguments)
    if not tests:
        sys.exit(f"no test carries the labels {arguments.labels!r} in {arguments.build}")
    restorer = Restorer(build)
    for stop in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(stop, lambda *_: sys.exit(130))
    survivors = []
    try:
        for index, (path, number, operator, line, changed) in enumerate(faults, 1):
            where = f"{path.relative_to(ROOT)}:{number}"
            lines = path.read_bytes().decode().splitlines(keepends=True)
            lines[number - 1] = changed if changed.endswith("\n") else changed + "\n"
            restorer.plant(path, "".join(lines))
            try:
                built = run(["cmake", "--build", arguments.build, "-j2", "--target", *targets])
                if built.returncode != 0:
                    outcome = "does not build"
                else:
                    ran = run(["ctest", "--test-dir", arguments.build, "--stop-on-failure",
                               "--timeout", str(TEST_TIMEOUT), "-L", arguments.labels,
                               "-R", "^(" + "|".join(map(re.escape, tests)) + ")$"])
                    failed = re.findall(r"\d+ - (\S+) \(", ran.stdout)
                    outcome = "caught by " + failed[0] if ran.returncode else "SURVIVED"
            finally:
                restorer.restore()
            print(f"[{index}/{len(faults)}] {where}: {operator}: {changed.strip()}  -> {outcome}",
                  flush=True)
            if outcome == "SURVIVED":
                survivors.append(f"{where}: {line.strip()}  ->  {changed.strip()}")
    except KeyboardInterrupt:
        print("interrupted", file=sys.stderr)
    finally:
        restorer.restore()
        # The build goes back to the sources as they stand.
        run(["cmake", "--build", arguments.build, "-j2", "--target", *targets])
    print(f"\nSurvivors of {arguments.labels}:")
    for survivor in survivors:
        print("  " + survivor)
    return 0


if __name__ == "__main__":
    sys.exit(main())
