#!/usr/bin/env python3
"""Expected values for the analysis layer's unit tests, computed exactly.

usage: independent_values.py

Rational arithmetic (fractions) on the exact values of the doubles the tests
use; prints each expected value to 17 significant digits. The tests quote
these figures:

- stable_fit_test.cpp, StableFit.MatchesExactLeastSquares: the least-squares
  cubic through seven points about an expansion point of 2.1 bohr, its sum of
  squares, s^2 and the standard errors sqrt(s^2 ((A^T A)^-1)_kk).
- dunham_test.cpp, DunhamSeries.MatchesExactFormulas: Y(l,j) for one set of
  a_i, Be and we, from the formulas of J. L. Dunham, Phys. Rev. 41, 721 (1932).
"""
from fractions import Fraction as F


def solve(matrix, rhs):
    """Gauss-Jordan elimination on exact fractions."""
    n = len(rhs)
    m = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = next(r for r in range(col, n) if m[r][col] != 0)
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col and m[r][col] != 0:
                f = m[r][col] / m[col][col]
                m[r] = [a - f * b for a, b in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse(matrix):
    n = len(matrix)
    columns = [solve(matrix, [F(int(i == j)) for i in range(n)]) for j in range(n)]
    return [[columns[j][i] for j in range(n)] for i in range(n)]


def stable_fit_case():
    shift = 2.1
    distances = [1.8, 1.9, 2.0, 2.1, 2.25, 2.4, 2.6]
    energies = [0.0213, 0.00841, 0.00202, 0.0000, 0.00313, 0.0107, 0.0238]
    degree = 3
    x = [F(d - shift) for d in distances]  # the displacement as a double, then exact
    e = [F(v) for v in energies]
    n = degree + 1
    a = [[sum(xk ** (i + j) for xk in x) for j in range(n)] for i in range(n)]
    b = [sum(ek * xk ** i for xk, ek in zip(x, e)) for i in range(n)]
    c = solve(a, b)
    residuals = [sum(c[i] * xk ** i for i in range(n)) - ek for xk, ek in zip(x, e)]
    ss = sum(r * r for r in residuals)
    s2 = ss / (len(x) - n)
    inv = inverse(a)
    print("stable fit: coefficients", ", ".join("%.17g" % float(v) for v in c))
    print("stable fit: sum of squares %.17g, s^2 %.17g" % (float(ss), float(s2)))
    print("stable fit: standard errors", ", ".join("%.17g" % (float(s2 * inv[k][k]) ** 0.5) for k in range(n)))


def dunham_case():
    be, we = F(1.9), F(2170.5)
    a1, a2, a3, a4 = F(-2.7), F(4.1), F(-5.3), F(6.2)
    y = {
        "y00": be / 8 * (3 * a2 - F(7, 4) * a1 ** 2),
        "y10": we * (1 + be ** 2 / (4 * we ** 2) * (25 * a4 - F(95, 2) * a1 * a3 - F(67, 4) * a2 ** 2
                                                    + F(459, 8) * a1 ** 2 * a2 - F(1155, 64) * a1 ** 4)),
        "y20": F(3, 2) * be * (a2 - F(5, 4) * a1 ** 2),
        "y30": be ** 2 / (2 * we) * (10 * a4 - 35 * a1 * a3 - F(17, 2) * a2 ** 2 + F(225, 4) * a1 ** 2 * a2
                                     - F(705, 32) * a1 ** 4),
        "y01": be * (1 + be ** 2 / (2 * we ** 2) * (15 + 14 * a1 - 9 * a2 + 15 * a3 - 23 * a1 * a2
                                                    + F(21, 2) * (a1 ** 2 + a1 ** 3))),
        "y11": 6 * be ** 2 * (1 + a1) / we,
        "y21": 6 * be ** 3 / we ** 2 * (5 + 10 * a1 - 3 * a2 + 5 * a3 - 13 * a1 * a2 + F(15, 2) * (a1 ** 2 + a1 ** 3)),
        "y02": -4 * be ** 3 / we ** 2,
        "y12": -6 * be ** 4 / we ** 3 * (19 + 18 * a1 + 9 * a1 ** 2 - 8 * a2),
    }
    print("dunham:", ", ".join("%s %.17g" % (k, float(v)) for k, v in y.items()))


if __name__ == "__main__":
    stable_fit_case()
    dunham_case()
