#!/usr/bin/env python3
"""--masses end to end: both masses reach the analysis, in order; the
homonuclear verdict goes by the masses; and the bounds of a mass.

usage: masses_test.py PROGRAM SCRATCH_DIR

A deck without isotope numbers (Npert 1, no isotope line) given the isotope
table's masses of its atoms has the analysis of the same deck with the
numbers: the same reduced mass, constants and levels of both curves. The
reduced mass is checked against m1 m2 / (m1 + m2) in exact fractions.
"""
import json
import os
import shutil
import subprocess
import sys
from fractions import Fraction

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(SOURCE, "examples")
failures = []


def deck_text(name):
    with open(os.path.join(EXAMPLES, name), encoding="latin-1") as f:
        return f.read()


def without_isotopes(deck):
    """The one-case deck with Npert 1 and no isotope line."""
    lines = deck.split("\n")
    control = lines[2].split()
    return "\n".join(lines[:2] + [" ".join(control[:3] + ["1"])] + lines[3:-2] + [""])


def run(program, scratch, deck, *arguments):
    folder = os.path.join(scratch, "run")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    done = subprocess.run([program, "--json", "case.json", *arguments], input=deck.encode("latin-1"),
                          capture_output=True, cwd=folder, timeout=120)
    line = None
    if os.path.exists(os.path.join(folder, "case.json")):
        with open(os.path.join(folder, "case.json")) as f:
            line = json.loads(f.readline())
    return done.returncode, line, done.stderr.decode()


def homonuclear(line):
    return any("homonuclear" in w for w in line["warnings"])


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    for name in ("co.deck", "co-whole.deck"):
        _, table, _ = run(program, scratch, deck_text(name))
        first, second = (isotope["mass_u"] for isotope in table["isotopes"])
        bare = without_isotopes(deck_text(name))
        status, given, err = run(program, scratch, bare, "--masses", f"{first!r},{second!r}")
        if status != 0 or given is None:
            failures.append(f"{name} --masses {first},{second}: status {status}, {err!r}")
            continue
        masses = [isotope["mass_u"] for isotope in given["isotopes"]]
        if masses != [first, second]:
            failures.append(f"{name}: --masses {first},{second} gives the isotopes' masses {masses}")
        exact = Fraction(first) * Fraction(second) / (Fraction(first) + Fraction(second))
        if abs(Fraction(given["reduced_mass_u"]) - exact) > exact * Fraction(1, 2 ** 51):
            failures.append(f"{name}: reduced mass {given['reduced_mass_u']}, m1 m2 / (m1 + m2) = {float(exact)}")
        for key in ("constants", "levels", "interpolated"):
            if given.get(key) != table.get(key):
                failures.append(f"{name}: --masses gives another {key} than the isotope table's masses")
        if homonuclear(given) or homonuclear(table):
            failures.append(f"{name}: CO called homonuclear ({'--masses' if homonuclear(given) else 'isotopes'})")
        # The masses in the other order reach the analysis in that order.
        _, swapped, _ = run(program, scratch, bare, "--masses", f"{second!r},{first!r}")
        if [isotope["mass_u"] for isotope in swapped["isotopes"]] != [second, first]:
            failures.append(f"{name}: --masses {second},{first} gives {swapped['isotopes']}")
    # One atom's mass twice is homonuclear, two masses are not, by the masses
    # alone (no isotope numbers given): H2 and HD.
    bare = without_isotopes(deck_text("h2-whole.deck"))
    for masses, wanted in (("1.00782503223,1.00782503223", True), ("1.00782503223,2.01410177812", False)):
        _, line, _ = run(program, scratch, bare, "--masses", masses)
        if homonuclear(line) != wanted or line["interpolated"]["band"] is None:
            failures.append(f"h2-whole.deck --masses {masses}: homonuclear {homonuclear(line)}, wanted {wanted}")
    # The bounds: below 1e6 u taken, 1e6 u refused with status 2, either mass.
    for masses, wanted in (("999999,1", 0), ("1,999999", 0), ("1e6,1", 2), ("1,1e6", 2)):
        status, line, err = run(program, scratch, without_isotopes(deck_text("co.deck")), "--masses", masses)
        if status != wanted:
            failures.append(f"--masses {masses}: status {status}, wanted {wanted}: {err!r}")
        elif wanted == 2 and (line is not None or f"not '{masses}'" not in err):
            failures.append(f"--masses {masses}: refused with {err!r}, JSON {'written' if line else 'none'}")
        elif wanted == 0 and [i["mass_u"] for i in line["isotopes"]] != [float(m) for m in masses.split(",")]:
            failures.append(f"--masses {masses}: the isotopes {line['isotopes']}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
