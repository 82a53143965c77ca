#!/usr/bin/env python3
"""Checks the example decks against experiment and against their README.

usage: check_examples.py PROGRAM SCRATCH_DIR

Runs PROGRAM on examples/h2.deck, co.deck and hf.deck, each in its own
directory under SCRATCH_DIR (emptied first), reads the six spectroscopic
constants from the report and checks

1. that the run ends normally (exit status 0, nothing on standard error,
   the stop line at the end of the report);
2. that each constant lies within the tolerance given below of the
   experimental value of the molecule (Huber and Herzberg, as quoted in the
   headers of the curve files the decks are built from);
3. that the centrifugal distortion constant is 4 Be^3 / omega_e^2 of the
   reported Be and omega_e (a tight check of a constant whose comparison
   with experiment is loose);
4. that the comparison tables in docs/guide.md show the values of this
   run to the digits the report prints, the experimental values below, the
   differences and the tolerances.

Prints one line per failed check and exits with status 1 when any fails.
Python 3 standard library only.
"""
import os
import re
import shutil
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(REPO, "examples")
README = os.path.join(EXAMPLES, "..", "docs", "guide.md")

# cm-1 to MHz and to kHz with the exact speed of light, 29979245800 cm/s.
C_CM_PER_S = 29979245800.0
MHZ_PER_CM = C_CM_PER_S / 1e6
KHZ_PER_CM = C_CM_PER_S / 1e3

# The constants as the report labels them, in report order: key, label,
# the report's decimals.
CONSTANTS = [
    ("re", "Bond length (Angstroms)", 5),
    ("B", "Rotational constant (MHz)", 1),
    ("alpha", "Vibration-rotation constant (cm-1)", 5),
    ("De", "Centrifugal distortion constant (kHz)", 2),
    ("we", "Harmonic frequency (cm-1)", 2),
    ("wexe", "Anharmonicity constant (cm-1)", 2),
]


def experiment(re, be, alpha, de, we, wexe):
    """Experimental constants (re in angstrom, the rest in cm-1) in report units."""
    return {"re": re, "B": be * MHZ_PER_CM, "alpha": alpha, "De": de * KHZ_PER_CM,
            "we": we, "wexe": wexe}


# Tolerances, relative, in percent.
#
# H2: the curve is exact within the Born-Oppenheimer approximation, so what
# separates the constants from experiment is the physics left out of the
# curve (adiabatic and nonadiabatic corrections, worth 0.1 % of omega_e and
# less of re and Be, partly made up by the use of atomic masses) and, for
# alpha_e and omega_e x_e, the truncation of second-order perturbation
# theory, worth about 1 % for this light and very anharmonic molecule. The
# fit window and degree move omega_e by less than 0.01 % and omega_e x_e by
# about 0.1 %. The centrifugal distortion constant (1.4e6 kHz) does not
# fit its report field, which shows asterisks: checks 2 and 3 skip it, and
# its tolerance below applies only should the field ever show a number.
#
# CO and HF: CCSD(T) with the aug-cc-pVTZ basis leaves out core correlation
# and the rest of the basis; such curves give bonds about 0.003 angstrom
# (0.3 %) too long, rotational constants 0.5 % too small and harmonic
# frequencies within 0.5 %. The constants from the 3rd and 4th derivatives
# (alpha_e, omega_e x_e, and De through omega_e) differ by a few percent.
#
# Each tolerance is the size these effects are known to reach, at least
# 1.7 times the difference found here; an error in the physics (a factor in a
# force constant, a wrong mass or unit, a lost term in alpha_e or
# omega_e x_e) moves a constant by far more.
MOLECULES = [
    ("h2.deck", "H2",
     experiment(re=0.74144, be=60.853, alpha=3.0622, de=0.0471, we=4401.213, wexe=121.336),
     {"re": 0.05, "B": 0.1, "alpha": 2.0, "De": 3.0, "we": 0.2, "wexe": 3.0}),
    ("co.deck", "CO",
     experiment(re=1.128323, be=1.93128087, alpha=0.01750441, de=6.12147e-6, we=2169.81358,
                wexe=13.28831),
     {"re": 0.5, "B": 1.0, "alpha": 5.0, "De": 5.0, "we": 1.0, "wexe": 5.0}),
    ("hf.deck", "HF",
     experiment(re=0.916808, be=20.9557, alpha=0.798, de=2.151e-3, we=4138.32, wexe=89.88),
     {"re": 0.5, "B": 1.0, "alpha": 5.0, "De": 5.0, "we": 1.0, "wexe": 5.0}),
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run_deck(program, deck, scratch):
    """Runs the deck in `scratch`; returns the report's lines or None."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        with open(os.path.join(EXAMPLES, deck), "rb") as deck_file:
            run = subprocess.run([program], stdin=deck_file, capture_output=True, cwd=scratch,
                                 timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        fail(f"{deck}: cannot run {program}: {error}")
        return None
    report = run.stdout.decode("latin-1")
    if run.returncode != 0 or run.stderr:
        fail(f"{deck}: exit status {run.returncode}, standard error "
             f"{run.stderr.decode('latin-1')!r}; expected status 0 and no error")
        return None
    if not report.endswith("\r\nStop - Program terminated.\r\n\r\n"):
        fail(f"{deck}: the report does not end with the stop line")
    return report.split("\r\n")


def constants_from_report(deck, lines):
    """{key: printed field text} of the six constants, from their labelled lines."""
    found = {}
    for key, label, _ in CONSTANTS:
        pattern = re.compile(r"^\s*" + re.escape(label) + r"\.+ (.{9})$")
        fields = [m.group(1) for m in map(pattern.match, lines) if m]
        if len(fields) != 1:
            fail(f"{deck}: {len(fields)} lines '{label}....' in the report, expected 1")
            continue
        found[key] = fields[0].strip()
    return found


def is_overflow(field):
    return field != "" and set(field) == {"*"}


def check_experiment(deck, printed, reference, tolerance):
    for key, label, _ in CONSTANTS:
        if key not in printed or is_overflow(printed[key]):
            continue
        value = float(printed[key])
        difference = (value - reference[key]) / reference[key] * 100
        if abs(difference) > tolerance[key]:
            fail(f"{deck}: {label} is {printed[key]}, experiment {reference[key]:.6g}: "
                 f"{difference:+.3f} %, allowed +-{tolerance[key]} %")


def check_distortion(deck, printed):
    if not all(k in printed for k in ("B", "we", "De")) or is_overflow(printed["De"]):
        return
    be = float(printed["B"]) / MHZ_PER_CM
    expected = 4 * be ** 3 / float(printed["we"]) ** 2 * KHZ_PER_CM
    # The printed Be and omega_e carry 6 and 7 digits.
    if abs(float(printed["De"]) - expected) > 1e-4 * expected:
        fail(f"{deck}: centrifugal distortion constant {printed['De']} kHz, but "
             f"4 Be^3/omega_e^2 of the printed Be and omega_e is {expected:.2f} kHz")


# README tables: a heading "#### <molecule> (`<deck>`)" (any level) followed
# by a table whose rows start with the report's label of a constant.
ROW = re.compile(r"^\|([^|]*)\|([^|]*)\|([^|]*)\|([^|]*)\|([^|]*)\|\s*$")
NUMBER = re.compile(r"[-+]?(\d+\.?\d*|\.\d+)")


def readme_tables(text):
    tables = {}
    current = None
    for line in text.splitlines():
        heading = re.match(r"^#+\s.*\(`([a-z0-9]+\.deck)`\)", line)
        if heading:
            current = tables.setdefault(heading.group(1), {})
            continue
        if line.startswith("#"):
            current = None
        row = ROW.match(line)
        if current is not None and row:
            cells = [cell.strip() for cell in row.groups()]
            for key, label, _ in CONSTANTS:
                if cells[0].startswith(label):
                    current[key] = cells[1:]
    return tables


def decimals(text):
    return len(text.split(".")[1]) if "." in text else 0


def rounds_to(shown, value):
    """True when `shown` is `value` rounded to the digits it shows."""
    return abs(float(shown) - value) <= 0.5 * 10 ** -decimals(shown) * (1 + 1e-9) + 1e-12


def first_number(cell):
    match = NUMBER.search(cell.replace("\u2212", "-"))
    return match.group(0) if match else None


def check_readme_row(deck, label, report_decimals, printed, cells, reference, tolerance):
    brevon, exp_cell, difference_cell, tolerance_cell = cells
    where = f"docs/guide.md, {deck}, '{label}'"
    if is_overflow(printed):
        if brevon.strip("`") != printed:
            fail(f"{where}: Brevon shows `{printed}` (field overflow), the README {brevon!r}")
        return
    shown = first_number(brevon)
    if shown is None or decimals(shown) != report_decimals or float(shown) != float(printed):
        fail(f"{where}: the run prints {printed}, the README shows {brevon!r} "
             f"(expected {float(printed):.{report_decimals}f})")
        return
    exp_shown = first_number(exp_cell)
    if exp_shown is None or not rounds_to(exp_shown, reference):
        fail(f"{where}: experiment {reference:.{report_decimals + 2}f}, "
             f"the README shows {exp_cell!r}")
        return
    diff_shown = first_number(difference_cell)
    diff = (float(shown) - float(exp_shown)) / float(exp_shown) * 100
    if diff_shown is None or not rounds_to(diff_shown, diff):
        fail(f"{where}: difference {diff:+.3f} %, the README shows {difference_cell!r}")
    tol_shown = first_number(tolerance_cell)
    if tol_shown is None or float(tol_shown) != tolerance:
        fail(f"{where}: tolerance {tolerance} %, the README shows {tolerance_cell!r}")


def check_readme(results):
    try:
        with open(README, encoding="utf-8") as f:
            tables = readme_tables(f.read())
    except OSError as error:
        fail(f"cannot read {README}: {error}")
        return
    for deck, _, reference, tolerance in MOLECULES:
        if deck not in results:
            continue
        table = tables.get(deck)
        if table is None:
            fail(f"docs/guide.md has no table headed '#### ... (`{deck}`)'")
            continue
        for key, label, report_decimals in CONSTANTS:
            if key not in results[deck]:
                continue
            if key not in table:
                fail(f"docs/guide.md, {deck}: no row '{label}'")
                continue
            check_readme_row(deck, label, report_decimals, results[deck][key], table[key],
                             reference[key], tolerance[key])


def main():
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    scratch = os.path.abspath(sys.argv[2])
    results = {}
    for deck, molecule, reference, tolerance in MOLECULES:
        lines = run_deck(program, deck, os.path.join(scratch, deck.split(".")[0]))
        if lines is None:
            continue
        printed = constants_from_report(deck, lines)
        results[deck] = printed
        check_experiment(deck, printed, reference, tolerance)
        check_distortion(deck, printed)
        print(f"{molecule}: " + ", ".join(f"{key} {printed.get(key, '?')}" for key, _, _ in CONSTANTS))
    check_readme(results)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all example checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
