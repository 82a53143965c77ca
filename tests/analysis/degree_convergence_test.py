#!/usr/bin/env python3
"""The warning that the constants still move with the degree, on the CO example.

usage: degree_convergence_test.py PROGRAM SCRATCH_DIR

examples/co.deck is run with --json at Norder 4 and at Norder 5. omega_e of
each degree is computed here from the points alone: the exact least-squares
polynomial (rational arithmetic on the doubles of the deck), its minimum by
Newton's method in 50 digits and the harmonic frequency of its curvature
there. From Norder 4 to 5 omega_e moves by about -5.3 cm-1, 0.24 %: more than
0.1 %, so the case warns, with the range omega_e covers over every degree of
the scan (Norder 4 to 13), which holds omega_e of Norder 4, 5 and 6. From
Norder 5 to 6 it moves by about 0.3 cm-1, 0.014 %, more than its standard
error but less than 0.1 % (and no higher degree moves it by more): no
warning for omega_e. The two together hold the 0.1 % threshold from both
sides.
"""
import os
import re
import sys
from decimal import Decimal as D
from fractions import Fraction as F

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from closed_forms_test import dec, fail, harmonic, run, FAILURES  # noqa: E402

DECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "co.deck")


CONVERGENCE = re.compile(r"(\S+(?: x_e)?) is (\S+) cm-1 at Norder (\d+) and covers (\S+) to (\S+) cm-1 over Norder "
                         r"(\d+) to (\d+) \(a spread of (\S+) cm-1, (\S+) %\), more than the standard errors and "
                         r"0\.1 %: the constants have not converged with the degree\.$")


def read_deck(norder):
    lines = open(DECK, encoding="ascii").read().splitlines()
    npts, _, nexpnd, npert = lines[2].split()
    lines[2] = f"{npts} {norder} {nexpnd} {npert}"
    points = [tuple(float(v) for v in line.split()) for line in lines[4:4 + int(npts)]]
    return ("\n".join(lines) + "\n").encode(), points


def least_squares(points, degree):
    """The coefficients of the exact least-squares polynomial in r (about 0)."""
    n = degree + 1
    r = [F(p[0]) for p in points]
    e = [F(p[1]) for p in points]
    matrix = [[sum(rk ** (i + j) for rk in r) for j in range(n)] + [sum(ek * rk ** i for rk, ek in zip(r, e))]
              for i in range(n)]
    for col in range(n):
        for row in range(n):
            if row != col:
                factor = matrix[row][col] / matrix[col][col]
                matrix[row] = [a - factor * b for a, b in zip(matrix[row], matrix[col])]
    return [dec(matrix[i][n] / matrix[i][i]) for i in range(n)]


def omega_e(points, degree, mu_u):
    c = least_squares(points, degree)
    d1 = lambda x: sum(k * ck * x ** (k - 1) for k, ck in enumerate(c) if k >= 1)
    d2 = lambda x: sum(k * (k - 1) * ck * x ** (k - 2) for k, ck in enumerate(c) if k >= 2)
    x = D(sum(p[0] for p in points)) / len(points)
    for _ in range(60):
        x -= d1(x) / d2(x)
    return harmonic(d2(x) / 2, mu_u)


def warnings_of(program, scratch, norder):
    deck_bytes, points = read_deck(norder)
    line = run(program, os.path.join(scratch, f"norder-{norder}"), deck_bytes)
    return line, points


def main():
    program, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    line, points = warnings_of(program, scratch, 4)
    mu = line["reduced_mass_u"]
    omega = {degree: omega_e(points, degree, mu) for degree in (4, 5, 6)}

    found = [m for m in map(CONVERGENCE.match, line["warnings"]) if m and m.group(1) == "omega_e"]
    if len(found) != 1:
        fail("Norder 4", f"no omega_e convergence warning among {line['warnings']}")
    else:
        name, at, low, high = found[0].group(1), D(found[0].group(2)), D(found[0].group(4)), D(found[0].group(5))
        degrees = (int(found[0].group(3)), int(found[0].group(6)), int(found[0].group(7)))
        spread, percent = D(found[0].group(8)), D(found[0].group(9))
        seen = [omega[d] for d in (4, 5, 6)]
        # Six significant digits in the sentence: 0.005 cm-1 of rounding.
        if degrees != (4, 4, 13) or abs(at - omega[4]) > D("0.005"):
            fail("Norder 4", f"the warning names {degrees} and {at}: {found[0].group(0)}")
        if not (low <= min(seen) + D("0.005") and high >= max(seen) - D("0.005")):
            fail("Norder 4", f"the range {low} to {high} does not hold Norder 4 to 6's {[float(x) for x in seen]}")
        if abs(spread - (high - low)) > D("0.01") or abs(percent - 100 * spread / omega[4]) > D("0.01"):
            fail("Norder 4", f"spread {spread} ({percent} %) is not the range's: {found[0].group(0)}")

    line, _ = warnings_of(program, scratch, 5)
    change = omega[6] - omega[5]
    # With Nexpnd 0 the case's constants are those of its degree's row, error bars included.
    error_bar = line["constants"]["omega_e_cm"]["standard_error"]
    if not error_bar < abs(change) < D("1e-3") * omega[5]:
        fail("Norder 5", f"omega_e moves by {float(change):.3g} cm-1 with an error bar of {error_bar}: "
                         "not the case between its standard error and 0.1 % this test needs")
    moved = [w for w in line["warnings"] if re.match(r"omega_e is ", w)]
    if moved:
        fail("Norder 5", f"omega_e moves by {float(change):.3g} cm-1, less than 0.1 %, and still warns: {moved}")
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
