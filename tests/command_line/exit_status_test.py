#!/usr/bin/env python3
"""Refused command lines: the exact exit status 2, the exact standard error,
and nothing else done (no report, no numerov.inp, the deck not read).

usage: exit_status_test.py PROGRAM SCRATCH_DIR

A crash or any other failure status fails here, where a test that only
expects some failure would pass.
"""
import os
import shutil
import subprocess
import sys

DECK = b"1\nParabola\n5 2 0 0\n1.5\n1.3 0.04\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n1 1\n"

REFUSALS = [
    (["--bogus"], b"brevon: unknown argument '--bogus'; see brevon --help\n"),
    (["--json", "out.json", "-x"], b"brevon: unknown argument '-x'; see brevon --help\n"),
    (["deck.txt"], b"brevon reads the deck from standard input: brevon < deck.txt\n"),
    (["--json"], b"brevon: option '--json' needs a FILE; see brevon --help\n"),
]


def main():
    program, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = 0
    for arguments, stderr in REFUSALS:
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        result = subprocess.run([program] + arguments, input=DECK, capture_output=True, cwd=scratch, timeout=30)
        left = sorted(os.listdir(scratch))
        problems = []
        if result.returncode != 2:
            problems.append(f"exit status {result.returncode}, expected 2")
        if result.stderr != stderr:
            problems.append(f"standard error {result.stderr!r}, expected {stderr!r}")
        if result.stdout:
            problems.append(f"standard output {result.stdout[:80]!r}")
        if left:
            problems.append(f"files written: {left}")
        for problem in problems:
            print(f"FAIL brevon {' '.join(arguments)}: {problem}")
        failures += bool(problems)
    print(f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
