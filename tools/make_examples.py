#!/usr/bin/env python3
"""Remakes the example decks in examples/ from the published curves with brevon-deck.

usage: make_examples.py [--brevon-deck PROGRAM] [--data DIR] [--out DIR] [--check]

Each example is one case that brevon-deck makes from a curve file (default
directory: ../shared/data beside the repository, overridden by --data or the
BREVON_DATA environment variable); EXAMPLES below holds its arguments:

  examples/h2.deck  H2, exact Born-Oppenheimer energies (bohr, hartree).
  examples/co.deck  CO, CCSD(T)/aug-cc-pVTZ (angstrom, cm-1 above the minimum).
  examples/hf.deck  HF, CCSD(T)/aug-cc-pVTZ (angstrom, cm-1 above the minimum).

brevon-deck converts the distances and energies to bohr and hartree (CODATA
2018 factors) and writes every value as the shortest decimal that reads back
as the same double; the initial expansion point is the lowest point of the
window, the expansion point moves to the minimum of the fit (Nexpnd 0) and
the constants are those of the most abundant isotopic molecule (Npert 0).

With --check nothing is written: the decks in the output directory are
compared with what brevon-deck writes, and the exit status is 1 when any
differs (or is missing). Python 3 standard library only.
"""
import argparse
import os
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DATA = os.path.join(os.path.dirname(REPO), "shared", "data")
DEFAULT_PROGRAM = os.path.join(REPO, "build", "brevon-deck")

CCSDT_UNITS = ["--r-unit", "angstrom", "--e-unit", "cm-1"]

# deck, curve file, brevon-deck arguments.
#
# Each window reaches on both sides to about the energy of the level v = 1
# to 3 (omega_e 4400, 2170 and 4140 cm-1 for H2, CO and HF), where the
# curve is still close to its low-order Taylor series, and holds 20 to 60
# points. The constants use the 2nd, 3rd and 4th derivatives at the
# minimum; with the degrees below they change by less than 0.01 % (the
# harmonic frequency) and about 0.1 % (the anharmonicity constant) when the
# degree is raised by one or the window is narrowed, so they are what the
# curve gives and not what the window or the degree makes of it.
EXAMPLES = [
    # H2: 1.1 to 1.9 bohr, 5400 and 6100 cm-1 above the minimum; 21 points.
    # A window reaching v = 2 (1.0 to 2.2 bohr) would need a degree above 8:
    # with 8, alpha_e there still moves by 0.3 %.
    ("h2.deck", "h2-born-oppenheimer.txt",
     ["--r-range", "1.1:1.9", "--norder", "8", "--molecule", "H2", "--title",
      "H2 X1Sigma+g, exact Born-Oppenheimer energies (Pachucki 2010), 1H 1H"]),
    # CO: 1.02 to 1.285 angstrom, 7800 and 8000 cm-1 above the minimum
    # (about v = 3); 45 points.
    ("co.deck", "co-ccsdt.txt",
     CCSDT_UNITS + ["--r-range", "1.02:1.285", "--norder", "7", "--molecule", "12C16O", "--title",
                    "CO X1Sigma+, CCSD(T)/aug-cc-pVTZ (AlexandriaChemistry BondPotentials), 12C 16O"]),
    # HF: the published curve ends at 8000 cm-1 on the inner side and 5300
    # cm-1 on the outer side (about v = 1); all of its 60 points.
    ("hf.deck", "hf-ccsdt.txt",
     CCSDT_UNITS + ["--r-range", "0.77:1.10", "--norder", "8", "--molecule", "1H19F", "--title",
                    "HF X1Sigma+, CCSD(T)/aug-cc-pVTZ (AlexandriaChemistry BondPotentials), 1H 19F"]),
]


def deck_text(program, curve, arguments):
    run = subprocess.run([program] + arguments + [curve], capture_output=True, timeout=60)
    if run.returncode != 0 or run.stderr:
        sys.exit(f"{program} {' '.join(arguments)} {curve}: exit status {run.returncode}\n"
                 + run.stderr.decode("utf-8", "replace"))
    return run.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brevon-deck", default=DEFAULT_PROGRAM,
                        help="the brevon-deck program (default: %(default)s)")
    parser.add_argument("--data", default=os.environ.get("BREVON_DATA", DEFAULT_DATA),
                        help="directory of the curve files (default: %(default)s)")
    parser.add_argument("--out", default=os.path.join(REPO, "examples"),
                        help="directory of the decks (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="compare the decks with what would be written; write nothing")
    args = parser.parse_args()

    stale = []
    for deck, curve, arguments in EXAMPLES:
        text = deck_text(args.brevon_deck, os.path.join(args.data, curve), arguments)
        path = os.path.join(args.out, deck)
        if args.check:
            try:
                with open(path, "rb") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != text:
                stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(text)
            print(f"wrote {path}")
    for path in stale:
        print(f"{path} differs from what brevon-deck writes (tools/make_examples.py)", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
