#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that repeat-tests.py passes only a run that passed: it runs the script on build folders
of its own, each holding one test of its own making, and compares the script's exit status and
last words with what each case should give. Prints one line a case; exits with status 1 when a
case is not as expected.

    python3 repeat-tests-outcomes.py PATH/TO/repeat-tests.py
"""

import signal
import subprocess
import sys
import tempfile
from pathlib import Path

# A label repeat-tests.py runs.
LABEL = "x11"

# Ctrl-C as a terminal gives it: SIGINT to the whole process group of the run, the script, CTest
# and the test alike. The run is started in a group of its own, so that nothing else gets it, and
# with SIGINT's default action, which a command started in the background inherits as ignored.
CTRL_C = "kill -INT -$(ps -o pgid= -p $$ | tr -d ' ')"

# Each case: its name, the test's shell command, the script's --tests, the exit status expected
# and words its output holds.
CASES = [
    ("a test that passes", "true", None, 0, "passes 1 0 0"),
    ("a test that fails", "false", None, 1, "passes 1 1 0"),
    ("no test matches", "true", "no_such_test", 1, "round 1: no test ran"),
    ("stopped by Ctrl-C", CTRL_C, None, 130, "stopped by Ctrl-C after 0 of 1 rounds: not a pass"),
]


def build_folder(root, command):
    """A folder that CTest takes for a configured build folder with one test, named passes."""
    folder = Path(tempfile.mkdtemp(dir=root))
    (folder / "CTestTestfile.cmake").write_text(
        f'add_test(passes "sh" "-c" "{command}")\n'
        f'set_tests_properties(passes PROPERTIES LABELS "{LABEL}")\n')
    return folder


def run_case(script, root, command, tests):
    """Runs the script once on a folder holding the test; returns its status and output."""
    arguments = [sys.executable, str(script), "--runs", "1",
                 "--build", str(build_folder(root, command))]
    if tests:
        arguments += ["--tests", tests]
    run = subprocess.run(arguments, capture_output=True, text=True, timeout=120,
                         start_new_session=True, check=False,
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    return run.returncode, run.stdout + run.stderr


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[-1].strip())
    script = Path(sys.argv[1])
    wrong = 0
    with tempfile.TemporaryDirectory() as root:
        for name, command, tests, status, words in CASES:
            got, output = run_case(script, root, command, tests)
            # Words compared with runs of spaces as one, as the table aligns its columns.
            said = " ".join(output.split())
            if got == status and words in said:
                print(f"ok    {name}: status {got}")
                continue
            wrong += 1
            print(f"WRONG {name}: status {got}, expected {status} after \"{words}\"; "
                  f"the script said:\n{output}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
