#!/usr/bin/env python3
"""Every trapping end-to-end deck run in process from Python, as brevon.run
does, with and without worker threads: the command's bytes each time.

usage: python_traps_check.py SOURCE_DIR

`make sanitize-python` runs it on a module built with AddressSanitizer and
UndefinedBehaviorSanitizer, so that a trap's way out of the legacy arithmetic
(docs/internals.md) is checked by them in a host process.
"""
import glob
import os
import sys

import brevon


def main():
    source = sys.argv[1]
    runs = 0
    for folder in sorted(glob.glob(os.path.join(source, "tests", "decks", "*", "*", ""))):
        expected_err = os.path.join(folder, "expected.err")
        if not os.path.exists(expected_err):
            continue
        err = open(expected_err, "rb").read()
        if b"run-time error M61" not in err:
            continue
        deck = open(os.path.join(folder, "deck"), "rb").read()
        report = open(os.path.join(folder, "expected.out"), "rb").read()
        for options in ({}, {"jobs": 4}):
            run = brevon.run(deck, **options)
            if (run.report, run.standard_error, run.exit_status) != (report, err, 1):
                print(f"FAIL {folder} {options}: not the command's bytes")
                return 1
            runs += 1
    if runs == 0:
        print("FAIL no trapping deck found")
        return 1
    print(f"{runs} trapping runs in process, each the command's bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
