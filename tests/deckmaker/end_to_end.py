#!/usr/bin/env python3
"""brevon-deck and brevon together: the decks it makes are read as intended.

usage: end_to_end.py BREVON_DECK BREVON SCRATCH_DIR [--data DIR]

1. With --data (the published curves): brevon-deck with a --window instead
   of the examples' --r-range, and the default degree for H2 and HF, keeps
   the very points of examples/*.deck, so brevon's reports of the two decks
   are the same but for the title line.
2. With --data: the H2 curve converted by this script to angstrom and eV,
   and the CO curve to bohr and kJ/mol (Python's decimal, CODATA 2018), give
   the examples' spectroscopic constants to every printed digit.
3. With --data: brevon --masses gives a deck without isotope numbers the
   analysis the isotope table's masses give the same deck with them.
4. With --data: --whole-scan on the H2 curve run by brevon with the masses
   it names; the three curves warned of a unit slip (distances in angstrom
   read as bohr) by both programs, and in their own units by neither.
5. At the program's limits: a case of 200 points of degree 20 (883 work
   values) and one of degree 13 with the constants are run by brevon
   without an input error; 201 points are refused by brevon-deck.

Python 3 standard library only.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from decimal import Decimal, getcontext

getcontext().prec = 50
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(REPO, "examples")

BOHR_IN_ANGSTROM = Decimal("0.529177210903")
HARTREE_IN_EV = Decimal("27.211386245988")
HARTREE_IN_CM = Decimal("219474.6313632")
HARTREE_IN_KJ_PER_MOL = Decimal("4.3597447222071e-18") * Decimal("6.02214076e23") / 1000

CONSTANT_LABELS = ("Bond length", "Rotational constant", "Vibration-rotation constant",
                   "Centrifugal distortion constant", "Harmonic frequency", "Anharmonicity constant")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def make_deck(program, arguments, stdin=None):
    run = subprocess.run([program] + arguments, input=stdin, capture_output=True, timeout=60)
    return run.returncode, run.stdout, run.stderr.decode("utf-8", "replace")


def run_brevon(program, deck, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    run = subprocess.run([program], input=deck, capture_output=True, cwd=scratch, timeout=60)
    return run.returncode, run.stdout.decode("latin-1"), run.stderr.decode("latin-1")


def constants(report):
    return [line.strip() for line in report.split("\r\n") if line.strip().startswith(CONSTANT_LABELS)]


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def without_title(deck):
    lines = deck.split(b"\n")
    return b"\n".join(lines[:1] + lines[2:])


def check_window_path(tools, data, scratch):
    ccsdt = ["--r-unit", "angstrom", "--e-unit", "cm-1"]
    cases = [
        # deck, curve, arguments: the window reaches just past the ends of the example's range.
        ("h2.deck", "h2-born-oppenheimer.txt", ["--window", "0.03", "--molecule", "H2"]),
        ("co.deck", "co-ccsdt.txt", ccsdt + ["--window", "8100", "--norder", "7", "--molecule", "CO"]),
        ("hf.deck", "hf-ccsdt.txt", ccsdt + ["--window", "8000", "--molecule", "HF"]),
    ]
    for deck, curve, arguments in cases:
        status, made, err = make_deck(tools.brevon_deck, arguments + [os.path.join(data, curve)])
        if status != 0 or err:
            fail(f"{deck} by the window: brevon-deck status {status}, {err!r}")
            continue
        if without_title(made) != without_title(example(deck)):
            fail(f"{deck}: the window {arguments} keeps other points than the example")
        ours = run_brevon(tools.brevon, made, os.path.join(scratch, "window-" + deck))
        theirs = run_brevon(tools.brevon, example(deck), os.path.join(scratch, "example-" + deck))
        title = made.split(b"\n")[1].decode()
        if (ours[0], ours[2]) != (0, "") or not constants(ours[1]):
            fail(f"{deck} by the window: brevon status {ours[0]}, {ours[2]!r}")
        elif without_title_echo(ours[1], title) != without_title_echo(theirs[1], example_title(deck)):
            fail(f"{deck} by the window: the report differs from the example's beyond the title")
        else:
            print(f"{deck} by the window {' '.join(arguments)}: the example's report, title '{title}'")


def example_title(deck):
    return example(deck).split(b"\n")[1].decode()


def without_title_echo(report, title):
    """The report's records but the echo of the title (padded to 80; its blank is the carriage control)."""
    return [line for line in report.split("\r\n") if line != title.ljust(80)]


def convert(curve_path, distance_factor, energy_factor):
    """The curve's points times the factors, each the nearest double, under a header line."""
    rows = []
    with open(curve_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            r, e = line.split()[:2]
            rows.append(f"{float(Decimal(r) * distance_factor)!r}\t{float(Decimal(e) * energy_factor)!r}")
    return ("distance\tenergy\n" + "\n".join(rows) + "\n").encode()


def check_units(tools, data, scratch):
    cases = [
        # deck, curve, distance and energy factor from the file's units, arguments.
        ("h2.deck", "h2-born-oppenheimer.txt", BOHR_IN_ANGSTROM, HARTREE_IN_EV,
         ["--r-unit", "angstrom", "--e-unit", "eV",
          "--r-range", f"{float(Decimal('1.1') * BOHR_IN_ANGSTROM)!r}:{float(Decimal('1.9') * BOHR_IN_ANGSTROM)!r}",
          "--norder", "8", "--molecule", "1H1H"]),
        ("co.deck", "co-ccsdt.txt", 1 / BOHR_IN_ANGSTROM, HARTREE_IN_KJ_PER_MOL / HARTREE_IN_CM,
         ["--e-unit", "kJ/mol", "--columns", "1,2",
          "--r-range", f"{float(Decimal('1.02') / BOHR_IN_ANGSTROM)!r}:{float(Decimal('1.285') / BOHR_IN_ANGSTROM)!r}",
          "--norder", "7", "--molecule", "12C16O"]),
    ]
    for deck, curve, distance_factor, energy_factor, arguments in cases:
        scan = convert(os.path.join(data, curve), distance_factor, energy_factor)
        status, made, err = make_deck(tools.brevon_deck, arguments + ["-"], stdin=scan)
        if status != 0 or err:
            fail(f"{deck} in other units: brevon-deck status {status}, {err!r}")
            continue
        ours = run_brevon(tools.brevon, made, os.path.join(scratch, "units-" + deck))
        theirs = run_brevon(tools.brevon, example(deck), os.path.join(scratch, "example-" + deck))
        if not constants(ours[1]) or constants(ours[1]) != constants(theirs[1]):
            fail(f"{deck} in {arguments[1]}, {arguments[3]}: constants {constants(ours[1])}, "
                 f"the example's {constants(theirs[1])}")
        else:
            print(f"{deck} from a scan in {' '.join(arguments[:4])}: the example's constants")


def check_slips(tools, data, scratch):
    """The three shared curves: in their own units neither program warns of a
    unit slip; with the distances in angstrom read as bohr (H2 converted to
    angstrom first) both do, brevon-deck after its conversion and brevon on
    its fitted minimum."""
    h2_in_angstrom = convert(os.path.join(data, "h2-born-oppenheimer.txt"), BOHR_IN_ANGSTROM, Decimal(1))
    curves = [
        ("H2", None, ["--molecule", "H2", "--window", "0.05"], h2_in_angstrom, []),
        ("HF", "hf-ccsdt.txt", ["--molecule", "HF", "--e-unit", "cm-1", "--window", "8000"], None,
         ["--r-unit", "angstrom"]),
        ("CO", "co-ccsdt.txt", ["--molecule", "CO", "--e-unit", "cm-1", "--window", "8000"], None,
         ["--r-unit", "angstrom"]),
    ]
    for name, curve, arguments, converted_scan, right_units in curves:
        scan = converted_scan if converted_scan is not None else open(os.path.join(data, curve), "rb").read()
        for slipped in (False, True):
            if name == "H2":
                given = scan if slipped else open(os.path.join(data, "h2-born-oppenheimer.txt"), "rb").read()
                units = []
            else:
                given, units = scan, ([] if slipped else right_units)
            status, made, err = make_deck(tools.brevon_deck, arguments + units + ["-"], stdin=given)
            ran = run_brevon(tools.brevon, made, os.path.join(scratch, "slips"))
            deck_warned = "were the distances in angstrom" in err
            brevon_warned = "a scan in angstrom read as bohr" in ran[2]
            if status != 0 or ran[0] != 0 or deck_warned != slipped or brevon_warned != slipped:
                fail(f"{name}, {'slipped' if slipped else 'in its units'}: brevon-deck {status} {err!r}, "
                     f"brevon {ran[0]} {ran[2]!r}")
        print(f"{name}: a unit slip warned of by both programs, the right units by neither")


def check_limits(tools, scratch):
    def morse(count, low, high):
        rows = []
        for i in range(count):
            r = low + (high - low) * i / (count - 1)
            rows.append(f"{r!r} {0.17 * (1 - 2.718281828459045 ** (-1.03 * (r - 1.4))) ** 2!r}")
        return ("\n".join(rows) + "\n").encode()

    for what, arguments, count in (("200 points of degree 20", ["--norder", "20"], 200),
                                   ("degree 13 with the constants", ["--norder", "13", "--molecule", "H2"], 60)):
        status, made, err = make_deck(tools.brevon_deck, arguments + ["-"], stdin=morse(count, 1.1, 1.9))
        if status != 0 or err:
            fail(f"{what}: brevon-deck status {status}, {err!r}")
            continue
        status, report, err = run_brevon(tools.brevon, made, os.path.join(scratch, "limits"))
        if status != 0 or err:
            fail(f"{what}: brevon status {status}, {err!r}")
        else:
            print(f"{what}: run by brevon")
    status, _, err = make_deck(tools.brevon_deck, ["-"], stdin=morse(201, 1.1, 1.9))
    if status != 1 or "a case holds at most 200" not in err:
        fail(f"201 points: brevon-deck status {status}, {err!r}")


def json_line(path):
    with open(path, encoding="utf-8") as f:
        return json.loads(f.readline())


def check_masses(tools, data, scratch):
    """The analysis of a deck without isotopes given --masses is that of the
    same deck with the isotope table's numbers: the masses of 1H in the table
    are 1.007825035 u, so both give the constants the report prints."""
    status, with_isotopes, err = make_deck(tools.brevon_deck, ["--molecule", "H2", "--window", "0.05",
                                                                os.path.join(data, "h2-born-oppenheimer.txt")])
    lines = with_isotopes.decode().split("\n")
    control = lines[2].split()
    without = "\n".join(lines[:2] + [" ".join(control[:3] + ["1"])] + lines[3:-2] + [""]).encode()
    folder = os.path.join(scratch, "masses")
    results = []
    for deck, options in ((with_isotopes, []), (without, ["--masses", "1.007825035,1.007825035"])):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        run = subprocess.run([tools.brevon, "--json", "case.json"] + options, input=deck, capture_output=True,
                             cwd=folder, timeout=60)
        if run.returncode != 0:
            fail(f"--masses: brevon status {run.returncode}, {run.stderr!r}")
            return
        results.append((json_line(os.path.join(folder, "case.json")), run.stdout))
    (table, table_report), (given, given_report) = results
    for key in ("reduced_mass_u", "constants", "dunham", "levels", "zero_point_energy_cm"):
        if table.get(key) != given.get(key):
            fail(f"--masses: {key} differs from the isotope table's: {table.get(key)!r} {given.get(key)!r}")
    if "Harmonic frequency" in given_report.decode("latin-1"):
        fail("--masses: the report of a deck without isotopes has constants")
    print("--masses: the analysis as with the isotope table's masses")

    # The omega_e of --masses is judged by the analysis alone: standard error
    # has no constants to judge and stays as without the option.
    slip = os.path.join(REPO, "tests", "decks", "warnings", "energies-in-ev-read-as-hartree", "deck")
    with open(slip, "rb") as f:
        lines = f.read().decode().split("\n")
    control = lines[2].split()
    deck = "\n".join(lines[:2] + [" ".join(control[:3] + ["1"])] + lines[3:-2] + [""]).encode()
    outcomes = []
    for options in ([], ["--json", "case.json", "--masses", "12,15.99491463"]):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        outcomes.append(subprocess.run([tools.brevon] + options, input=deck, capture_output=True, cwd=folder,
                                       timeout=60))
    if outcomes[0].stderr != outcomes[1].stderr or b"omega_e" in outcomes[1].stderr:
        fail(f"--masses: standard error {outcomes[1].stderr!r}, without it {outcomes[0].stderr!r}")
    warnings = json_line(os.path.join(folder, "case.json"))["warnings"]
    if not any(w.startswith("Omega_e is 11336.0") and "energies in a unit other than hartree" in w for w in warnings):
        fail(f"--masses: no unit-slip warning of omega_e in {warnings!r}")
    else:
        print("--masses: the unit slip of its omega_e in the JSON warnings only")


def check_whole_scan(tools, data, scratch):
    """The README's command: the H2 window for the constants and the whole
    scan for the levels, run by brevon with the masses brevon-deck names."""
    status, deck, err = make_deck(tools.brevon_deck, ["--molecule", "H2", "--window", "0.05", "--whole-scan",
                                                      os.path.join(data, "h2-born-oppenheimer.txt")])
    named = re.search(r"run brevon (--masses \S+)", err)
    if status != 0 or not named:
        fail(f"--whole-scan: brevon-deck status {status}, {err!r}")
        return
    folder = os.path.join(scratch, "whole")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run = subprocess.run([tools.brevon, "--json", "h2.json"] + named.group(1).split(), input=deck,
                         capture_output=True, cwd=folder, timeout=120)
    lines = [json.loads(line) for line in open(os.path.join(folder, "h2.json"), encoding="utf-8")]
    if run.returncode != 0 or run.stderr or [line.get("npts") for line in lines[:2]] != [24, 82]:
        fail(f"--whole-scan: brevon status {run.returncode}, {run.stderr!r}")
    elif "isotopes" not in lines[1]:
        fail("--whole-scan: the whole scan's case has no masses in the analysis")
    else:
        print("--whole-scan: the window and the whole H2 curve, the second with the masses named")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("brevon_deck")
    parser.add_argument("brevon")
    parser.add_argument("scratch")
    parser.add_argument("--data")
    tools = parser.parse_args()
    tools.brevon_deck, tools.brevon = os.path.abspath(tools.brevon_deck), os.path.abspath(tools.brevon)
    shutil.rmtree(tools.scratch, ignore_errors=True)
    if tools.data:
        check_window_path(tools, tools.data, tools.scratch)
        check_units(tools, tools.data, tools.scratch)
        check_masses(tools, tools.data, tools.scratch)
        check_whole_scan(tools, tools.data, tools.scratch)
        check_slips(tools, tools.data, tools.scratch)
    check_limits(tools, tools.scratch)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
