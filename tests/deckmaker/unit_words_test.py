#!/usr/bin/env python3
"""brevon-deck's unit words, every spelling it takes, and its decimal-comma
hint, in one table of scans run through the command.

usage: unit_words_test.py BREVON_DECK SCRATCH_DIR

A unit row is a header "r(DISTANCE) E(ENERGY)" over seven points; the deck
must hold the distances in bohr and the energies in hartree above the lowest,
converted here with CODATA 2018's a_0 = 0.529177210903 angstrom and
E_h = 27.211386245988 eV = 219474.6313632 cm-1 = 627.509474063 kcal/mol =
2625.49963948 kJ/mol. A hint row is a scan whose line N looks written with
decimal commas: brevon-deck names that line (0: no hint).
"""
import os
import shutil
import subprocess
import sys

ANGSTROM_PER_BOHR = 0.529177210903
PER_HARTREE = {"hartree": 1.0, "ev": 27.211386245988, "cm-1": 219474.6313632, "kcal/mol": 627.509474063,
               "kj/mol": 2625.49963948}
DISTANCE_WORDS = {"bohr": ["bohr", "Bohrs", "a0", "a.u."],
                  "angstrom": ["Angstrom", "angstroms", "Angstroem", "Ang", "Angs.", "A", "\u00c5", "\u212b",
                               "\u00c5ngstr\u00f6m"]}
ENERGY_WORDS = {"hartree": ["hartree", "Hartrees", "Eh", "E_h", "a.u."],
                "ev": ["eV", "EV"],
                "cm-1": ["cm-1", "1/cm", "cm\u207b\u00b9", "cm^-1", "CM-1"],
                "kcal/mol": ["kcal/mol", "kcal mol-1", "kcal*mol^-1", "Kcal/Mol"],
                "kj/mol": ["kJ/mol", "kJ mol-1", "kj*mol^-1"]}
POINTS = [(1.0, 3.0), (1.1, 1.0), (1.2, 0.0), (1.3, 0.5), (1.4, 1.5), (1.5, 3.0), (1.6, 5.0)]

HINTS = [
    ("a one-digit decimal, a one-line scan", "1 -0,5\n", 1),
    ("a one-digit decimal among points", "1.0 0.3\n1.1 0.2\n1,2 0,1\n1.3 0.2\n", 3),
    ("two-digit decimals", "1,07 8273,07\n1,10 8270,01\n", 1),
    ("a comma after a decimal point", "1.5, 2\n1.6, 1\n1.7, 2\n", 0),
    ("semicolons between the columns", "1,5;2\n1,6;1\n1,7;2\n", 0),
    ("a comma between digits on a line without a point", "1.0 3\n2,3\n", 2),
    ("a comma and a blank between whole numbers", "1, 2\n2, 1\n3, 2\n", 0),
]

failures = []


def deck_of(program, scratch, text):
    done = subprocess.run([program, "-"], input=text.encode(), capture_output=True, cwd=scratch, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def deck_points(deck):
    lines = deck.splitlines()
    count = int(lines[2].split()[0])
    return [tuple(float(v) for v in line.split()) for line in lines[4:4 + count]]


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    rows = [(word, unit, "hartree" if unit == "bohr" else "ev") for unit, words in DISTANCE_WORDS.items()
            for word in words]
    rows = [(d, e, du, eu) for d, du, eu in rows for e in [ENERGY_WORDS[eu][0]]]
    rows += [(DISTANCE_WORDS["angstrom"][0], e, "angstrom", eu) for eu, words in ENERGY_WORDS.items() for e in words]
    lowest = min(e for _, e in POINTS)
    for distance_word, energy_word, distance_unit, energy_unit in rows:
        header = f"r({distance_word}) E({energy_word})"
        status, deck, err = deck_of(program, scratch, header + "\n" + "".join(f"{r} {e}\n" for r, e in POINTS))
        if status != 0:
            failures.append(f"{header}: status {status}, {err!r}")
            continue
        to_bohr = 1.0 if distance_unit == "bohr" else 1.0 / ANGSTROM_PER_BOHR
        wanted = [(r * to_bohr, (e - lowest) / PER_HARTREE[energy_unit]) for r, e in POINTS]
        got = deck_points(deck)
        if len(got) != len(wanted) or any(abs(g[0] - w[0]) > 1e-12 * w[0] or abs(g[1] - w[1]) > 1e-12 * w[1] + 1e-18
                                          for g, w in zip(got, wanted)):
            failures.append(f"{header}: the deck's points {got}, wanted {wanted} ({distance_unit}, {energy_unit})")
    for what, text, line in HINTS:
        _, _, err = deck_of(program, scratch, text)
        hinted = [n for n in range(1, text.count("\n") + 1) if f"standard input:{n}: '" in err and
                  "has decimal commas?" in err.split(f"standard input:{n}: '", 1)[1].split("\n", 1)[0]]
        if (hinted[0] if hinted else 0) != line:
            failures.append(f"{what}: the hint at line {hinted or 0}, wanted {line}: {err!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(rows)} unit spellings, {len(HINTS)} decimal-comma cases: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
