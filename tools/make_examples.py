#!/usr/bin/env python3
"""Regenerates the example decks in examples/ from the published curves.

usage: make_examples.py [--data DIR] [--out DIR] [--check]

Each example is one case built from a curve file (default directory:
../shared/data beside the repository, overridden by --data or the
BREVON_DATA environment variable):

  examples/h2.deck  H2, exact Born-Oppenheimer energies (bohr, hartree),
                    written as the file gives them.
  examples/co.deck  CO, CCSD(T)/aug-cc-pVTZ (angstrom, cm-1 above the minimum).
  examples/hf.deck  HF, CCSD(T)/aug-cc-pVTZ (angstrom, cm-1 above the minimum).

The CCSD(T) curves are converted to bohr and hartree with the CODATA 2018
factors 1 bohr = 0.529177210903 angstrom and 1 hartree = 219474.6313632 cm-1,
and written with 15 significant digits: the rounding then changes a value by
at most 5 parts in 10^16, far below the 6 significant digits of the data, so
the fit sees the published numbers. Their energies stay relative to the
minimum of the curve (zero there).

Each deck takes the points of a window around the minimum that spans the
lowest few vibrational levels (the window and the degree of the polynomial
are in EXAMPLES below, with the reasons), moves the expansion point to the
minimum of the fit (Nexpnd 0) and asks for the spectroscopic constants
(Npert 0) of the most abundant isotopic molecule. The initial expansion
point is the distance of the lowest point of the window.

With --check nothing is written: the decks in the output directory are
compared with what would be written, and the exit status is 1 when any
differs (or is missing). Python 3 standard library only.
"""
import argparse
import os
import sys
from dataclasses import dataclass

BOHR_IN_ANGSTROM = 0.529177210903  # CODATA 2018
HARTREE_IN_CM = 219474.6313632  # CODATA 2018

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DATA = os.path.join(os.path.dirname(REPO), "shared", "data")


@dataclass
class Example:
    deck: str  # file name under examples/
    source: str  # curve file name in the data directory
    title: str  # the case title (at most 80 characters), naming the source
    angstrom_and_cm: bool  # the file is in angstrom and cm-1 (else bohr and hartree)
    window: tuple  # (lowest, highest) distance kept, in the file's unit
    order: int  # degree of the fitted polynomial
    isotopes: tuple  # isotope numbers (mass numbers) of the two atoms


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
    Example("h2.deck", "h2-born-oppenheimer.txt",
            "H2 X1Sigma+g, exact Born-Oppenheimer energies (Pachucki 2010), 1H 1H",
            False, (1.1, 1.9), 8, (1, 1)),
    # CO: 1.02 to 1.285 angstrom, 7800 and 8000 cm-1 above the minimum
    # (about v = 3); 45 points.
    Example("co.deck", "co-ccsdt.txt",
            "CO X1Sigma+, CCSD(T)/aug-cc-pVTZ (AlexandriaChemistry BondPotentials), 12C 16O",
            True, (1.02, 1.285), 7, (12, 16)),
    # HF: the published curve ends at 8000 cm-1 on the inner side and 5300
    # cm-1 on the outer side (about v = 1); all of its 60 points.
    Example("hf.deck", "hf-ccsdt.txt",
            "HF X1Sigma+, CCSD(T)/aug-cc-pVTZ (AlexandriaChemistry BondPotentials), 1H 19F",
            True, (0.77, 1.10), 8, (1, 19)),
]


def read_curve(path):
    """Returns the (distance text, energy text) pairs of a curve file.

    A curve file holds comment lines starting with '#', then one line per
    point: distance, energy and, in some files, a further column (the
    uncertainty of the energy) that is not used.
    """
    with open(path, encoding="utf-8") as f:
        lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    return [(fields[0], fields[1]) for fields in lines]


def number(value):
    """15 significant digits, in a form the program's reader accepts."""
    return f"{value:.15g}"


def deck_text(example, data_dir):
    points = read_curve(os.path.join(data_dir, example.source))
    low, high = example.window
    kept = [(r, e) for r, e in points if low <= float(r) <= high]
    if example.angstrom_and_cm:
        rows = [(number(float(r) / BOHR_IN_ANGSTROM), number(float(e) / HARTREE_IN_CM))
                for r, e in kept]
    else:
        rows = kept  # already bohr and hartree: keep the published digits
    if len(example.title) > 80:
        raise ValueError(f"{example.deck}: the title is longer than 80 characters")
    if not 1 <= len(rows) <= 200 or not 0 <= example.order <= 13:
        raise ValueError(f"{example.deck}: outside the program's limits")
    lowest = min(rows, key=lambda row: float(row[1]))
    lines = ["1", example.title,
             f"{len(rows)} {example.order} 0 0",
             lowest[0]]
    lines += [f"{r} {e}" for r, e in rows]
    lines.append(f"{example.isotopes[0]} {example.isotopes[1]}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.environ.get("BREVON_DATA", DEFAULT_DATA),
                        help="directory of the curve files (default: %(default)s)")
    parser.add_argument("--out", default=os.path.join(REPO, "examples"),
                        help="directory of the decks (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="compare the decks with what would be written; write nothing")
    args = parser.parse_args()

    stale = []
    for example in EXAMPLES:
        text = deck_text(example, args.data)
        path = os.path.join(args.out, example.deck)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except FileNotFoundError:
                current = None
            if current != text:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
            print(f"wrote {path}")
    for path in stale:
        print(f"{path} differs from what {os.path.basename(__file__)} writes", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
