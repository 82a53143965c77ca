#!/usr/bin/env python3
"""The vibrational levels of --json on the example decks and on the whole CO curve.

usage: check_levels.py PROGRAM SCRATCH_DIR [--brevon-deck PROGRAM --data DIR]

1. The three example decks: their windows reach only 5300 to 8000 cm-1
   above the minimum, far too little to hold even v = 0 to 0.01 cm-1: each
   lists its levels, trusts none, gives no zero-point energy, fundamental or
   B0, and says so in a warning that names the window.
2. With brevon-deck and the published curves: the whole CO curve (0.95 to
   1.35 angstrom, all 72 points, Norder 10) holds v = 0 and v = 1. Their
   fundamental agrees with the Dunham series of the same fit (within
   0.05 cm-1) and with experiment (within 0.5 %: the rest is CCSD(T) in the
   aug-cc-pVTZ basis), B0 with Be - alpha_e / 2 of the report's constants
   (1e-5) and with experiment (1 %), and the README shows the run's values.
3. examples/h2-whole.deck, the whole exact H2 curve with the table's atomic
   masses: the curve through the points has its 15 bound levels, all
   trusted, the fundamental 4162.33 cm-1 of the Born-Oppenheimer curve with
   atomic masses (within 0.01 cm-1), D0 where the points reach the
   asymptote, and the README's table shows the run's values.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
README = os.path.join(REPO, "docs", "guide.md")

# deck, the window as the warning names it.
EXAMPLES = [("h2.deck", "(1.1 to 1.9 bohr)"), ("co.deck", "(1.928 to 2.428 bohr)"),
            ("hf.deck", "(1.455 to 2.079 bohr)")]

# 12C16O (K. P. Huber and G. Herzberg, 1979): Delta G(1/2) and B0 = Be - alpha_e / 2.
CO_FUNDAMENTAL = 2143.2711
CO_B0 = 1.93128087 - 0.01750441 / 2

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL " + message)


def case_line(program, deck_path, scratch):
    os.makedirs(scratch, exist_ok=True)
    json_path = os.path.join(scratch, "run.json")
    with open(deck_path, "rb") as deck:
        result = subprocess.run([program, "--json", json_path], stdin=deck, capture_output=True, cwd=scratch,
                                timeout=60)
    if result.returncode != 0:
        fail(f"{deck_path}: exit status {result.returncode}: {result.stderr!r}")
        return None
    with open(json_path, encoding="utf-8") as f:
        return json.loads(f.readline())


def check_example(program, deck, window, scratch):
    line = case_line(program, os.path.join(REPO, "examples", deck), os.path.join(scratch, deck))
    if line is None:
        return
    if not line["levels"]:
        fail(f"{deck}: no level listed")
    if any(level["trusted"] for level in line["levels"]):
        fail(f"{deck}: a level is trusted")
    for key in ["zero_point_energy_cm", "fundamental_cm", "b0_cm"]:
        if line[key] is not None:
            fail(f"{deck}: {key} is {line[key]!r}, not null")
    if not any("No vibrational level is trusted" in w and window in w for w in line["warnings"]):
        fail(f"{deck}: no warning that names the window {window}: {line['warnings']}")


def readme_row(label):
    """The Brevon column of the README's row `label` in the CO levels table."""
    with open(README, encoding="utf-8") as f:
        for text in f:
            cells = [cell.strip() for cell in text.strip().strip("|").split("|")]
            if text.startswith("|") and cells[0].startswith(label):
                return cells[1]
    return None


def check_whole_co_curve(program, deck_maker, data, scratch):
    os.makedirs(scratch, exist_ok=True)
    deck_path = os.path.join(scratch, "co-whole.deck")
    with open(deck_path, "wb") as deck:
        subprocess.run([deck_maker, "--r-unit", "angstrom", "--e-unit", "cm-1", "--norder", "10", "--molecule",
                        "12C16O", os.path.join(data, "co-ccsdt.txt")], stdout=deck, check=True)
    line = case_line(program, deck_path, scratch)
    if line is None:
        return
    trusted = [level["v"] for level in line["levels"] if level["trusted"]]
    if trusted[:2] != [0, 1]:
        fail(f"whole CO curve: trusted levels {trusted}, expected v = 0 and 1 among them")
        return
    fundamental, b0 = line["fundamental_cm"], line["b0_cm"]
    dunham = line["dunham"]["fundamental_cm"]
    if abs(fundamental - dunham) > 0.05:
        fail(f"whole CO curve: fundamental {fundamental}, the Dunham series {dunham}")
    if abs(fundamental / CO_FUNDAMENTAL - 1) > 0.005:
        fail(f"whole CO curve: fundamental {fundamental}, experiment {CO_FUNDAMENTAL}")
    constants = line["constants"]
    second_order_b0 = constants["be_cm"]["value"] - constants["alpha_e_cm"]["value"] / 2
    if abs(b0 / second_order_b0 - 1) > 1e-5:
        fail(f"whole CO curve: B0 {b0}, Be - alpha_e / 2 {second_order_b0}")
    if abs(b0 / CO_B0 - 1) > 0.01:
        fail(f"whole CO curve: B0 {b0}, experiment {CO_B0}")
    for label, value, digits in [("G(1) − G(0)", fundamental, 2), ("B<sub>0</sub>", b0, 5)]:
        shown = readme_row(label)
        if shown is None or shown != f"{value:.{digits}f}":
            fail(f"docs/guide.md: the whole CO curve's {label} row shows {shown!r}, the run {value:.{digits}f}")


def check_whole_h2_curve(program, scratch):
    line = case_line(program, os.path.join(REPO, "examples", "h2-whole.deck"), scratch)
    if line is None:
        return
    found = line["interpolated"]
    levels = found["levels"]
    if len(levels) != 15 or not all(level["trusted"] for level in levels):
        fail(f"whole H2 curve: {len(levels)} levels, trusted {[level['trusted'] for level in levels]}")
        return
    if abs(found["fundamental_cm"] - 4162.33) > 0.01:
        fail(f"whole H2 curve: fundamental {found['fundamental_cm']}, the Born-Oppenheimer curve's 4162.33")
    if found["d0_cm"] is None:
        fail("whole H2 curve: no D0")
        return
    rows = {}
    with open(README, encoding="utf-8") as f:
        for text in f:
            cells = [cell.strip() for cell in text.strip().strip("|").split("|")]
            if text.startswith("| `fundamental_cm`") or text.startswith("| `d0_cm`"):
                rows[cells[0]] = cells[1]
    for key in ["fundamental_cm", "d0_cm"]:
        if rows.get(f"`{key}`") != f"{found[key]:.2f}":
            fail(f"docs/guide.md: the whole H2 curve's {key} row shows {rows.get(f'`{key}`')!r}, the run {found[key]:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("scratch")
    parser.add_argument("--brevon-deck")
    parser.add_argument("--data")
    args = parser.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    for deck, window in EXAMPLES:
        check_example(args.program, deck, window, args.scratch)
    check_whole_h2_curve(args.program, os.path.join(args.scratch, "h2-whole"))
    if args.brevon_deck and args.data:
        check_whole_co_curve(args.program, args.brevon_deck, args.data, os.path.join(args.scratch, "co-whole"))
    if FAILURES:
        return 1
    print("levels of the examples: as documented")
    return 0


if __name__ == "__main__":
    sys.exit(main())
