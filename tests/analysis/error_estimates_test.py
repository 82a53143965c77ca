#!/usr/bin/env python3
"""The levels' error estimates of --json as numbers, against computations of
our own from what the manual says they are, on the example decks.

usage: error_estimates_test.py PROGRAM SCRATCH_DIR

Each estimate is recomputed here with numpy alone, on the fitted polynomial
(its coefficients from the JSON) or on a quintic Hermite curve through the
points built here, with a sine DVR (a particle-in-a-box basis, exact for hard
walls) in place of the program's Numerov grid:
- edge_error_cm and energy_cm: the levels with hard walls at the window's
  ends and with the curve held flat beyond them; half their difference and
  their mean (to 2e-4 cm-1: the program's levels hold 1e-4);
- fit_miss_cm: the points' misses weighted by exp(-2 integral sqrt(2 mu (V - E)))
  beyond the level's turning points, the integral by Gauss-Legendre in r = r_t + s^2
  (to 0.1 %, 0.4 % above v = 2: the program's midpoint steps near the turning
  point);
- degree_move_cm: the refits at the higher degrees, by numpy's least squares,
  and their levels (to 2e-4 cm-1);
- rotational_terms_cm: the radial equation with J(J+1)/(2 mu r^2), less its
  J = 0 level, plus energy_cm (to 3e-6 cm-1);
- top_cm, de_cm and d0_cm of the curve through the points: the asymptote
  from the last two points' step and C6 tail (to 1e-4 cm-1), and when the
  step is 1 cm-1 or more the fitted tail's, De within its stated
  uncertainty of the exact curve's;
- interpolation_error_cm: the hard-wall levels of the curves whose slopes and
  curvatures come from 7 and 9 points, the unsigned difference over the
  density, and twice the root-mean-square move of half a unit in each
  energy's last digit as the file gives it (variance h^2/3 for an error spread evenly over
  [-h, h], carried by the linear hat functions' weights) (to 3 %);
"""
import collections
import json
import math
import os
import shutil
import subprocess
import sys

import numpy as np

TO_CM = 219474.6292
ME_PER_U = 1822.888489
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(SOURCE, "examples")
# The factors of the units a deck's energies may have been typed in, per hartree.
UNIT_FACTORS = [1.0, 27.211386245988, 627.50947406305579, 2625.4996394798254, 219474.6313632]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def deck_text(deck_name):
    with open(os.path.join(EXAMPLES, deck_name), encoding="latin-1") as deck:
        return deck.read()


def case_of(program, scratch, deck_name, text=None, arguments=()):
    out = os.path.join(scratch, deck_name + ".json")
    deck = (text if text is not None else deck_text(deck_name)).encode("latin-1")
    subprocess.run([program, "--json", out, *arguments], input=deck, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=scratch, check=False, timeout=120)
    with open(out) as lines:
        return json.loads(lines.readline())


# --- levels of a curve on [a, b] -----------------------------------------

def box_levels(potential, a, b, mass, count, points=1200, with_vectors=False):
    """The lowest levels of V on [a, b] with hard walls: a sine DVR of `points` functions."""
    n = points
    x = a + (b - a) * np.arange(1, n + 1) / (n + 1)
    k = np.pi * np.arange(1, n + 1) / (b - a)
    s = np.sqrt(2.0 / (n + 1)) * np.sin(np.pi * np.outer(np.arange(1, n + 1), np.arange(1, n + 1)) / (n + 1))
    kinetic = (s * (k * k / (2.0 * mass))) @ s
    hamiltonian = kinetic + np.diag(potential(x))
    if not with_vectors:
        return np.linalg.eigvalsh(hamiltonian)[:count]
    values, vectors = np.linalg.eigh(hamiltonian)
    return x, values[:count], vectors[:, :count]


def polynomial(coefficients, centre):
    c = np.array(coefficients, dtype=float)
    return lambda r: np.polynomial.polynomial.polyval(np.asarray(r) - centre, c)


def well_minimum(p, a, b):
    r = np.linspace(a, b, 20001)
    i = int(np.argmin(p(r)))
    lo, hi = r[max(i - 1, 0)], r[min(i + 1, len(r) - 1)]
    for _ in range(200):  # golden-section on the bracket
        m1, m2 = lo + 0.382 * (hi - lo), hi - 0.382 * (hi - lo)
        if p(m1) < p(m2):
            hi = m2
        else:
            lo = m1
    return p(0.5 * (lo + hi))


def edge_levels(p, a, b, mass, count):
    """(hard-wall, flat-beyond) levels above the minimum of p on [a, b], hartree."""
    bottom = well_minimum(p, a, b)
    wall = box_levels(lambda r: p(r) - bottom, a, b, mass, count, points=900)
    reach = 1.5  # bohr of flat curve on each side: the density there falls as exp(-2 kappa x)
    flat = box_levels(lambda r: np.where(r < a, p(a), np.where(r > b, p(b), p(r))) - bottom, a - reach, b + reach,
                      mass, count, points=1800)
    return wall, flat, bottom


def refit(r, e, degree, centre):
    x = np.asarray(r) - centre
    scale = np.max(np.abs(x))
    design = np.vander(x / scale, degree + 1, increasing=True)
    c, *_ = np.linalg.lstsq(design, np.asarray(e), rcond=None)
    return c / scale ** np.arange(degree + 1)


# --- the points' misses where a level lives --------------------------------

def barrier_integral(p, energy, mass, turning, r):
    """integral from the turning point to r of sqrt(2 mu (V - E)), with r = turning +- s^2."""
    nodes, weights = np.polynomial.legendre.leggauss(200)
    reach = math.sqrt(abs(r - turning))
    s = 0.5 * reach * (nodes + 1.0)
    x = turning + math.copysign(1.0, r - turning) * s * s
    height = np.maximum(p(x) - energy, 0.0)
    return float(np.sum(0.5 * reach * weights * np.sqrt(2.0 * mass * height) * 2.0 * s))


def fit_miss(p, points, energy, mass, inner, outer):
    largest = None
    for side, turning in ((-1, inner), (1, outer)):
        beyond = sorted((pt for pt in points if side * (pt[0] - turning) > 0), key=lambda pt: side * pt[0])
        for r, e in beyond:
            density = math.exp(-2.0 * barrier_integral(p, energy, mass, turning, r))
            if density < 1e-6:
                break
            miss = density * abs(e - p(r)) * TO_CM
            largest = miss if largest is None else max(largest, miss)
    for r, e in points:
        if inner <= r <= outer:
            miss = abs(e - p(r)) * TO_CM
            largest = miss if largest is None else max(largest, miss)
    return largest


def check_polynomial_levels(case, name, degrees_to_check=()):
    points = [(row["r_bohr"], row["energy_hartree"]) for row in case["residuals"]]
    r = [pt[0] for pt in points]
    a, b = min(r), max(r)
    mass = case["reduced_mass_u"] * ME_PER_U
    coefficients = (case.get("stable_fit") or {}).get("coefficients") or case["coefficients"]
    centre = case["expansion_point_bohr"]
    p = polynomial(coefficients, centre)
    levels = case["levels"]
    wall, flat, bottom = edge_levels(p, a, b, mass, len(levels))
    for level, w, f in zip(levels, wall, flat):
        v = level["v"]
        edge = max(0.0, 0.5 * (w - f)) * TO_CM
        # The flat curve's kink at the window's ends slows the DVR: 3e-5 of the gap.
        check(abs(level["edge_error_cm"] - edge) < 2e-4 + 3e-5 * edge,
              f"{name} v = {v}: edge_error_cm {level['edge_error_cm']} against {edge}")
        mean = 0.5 * (w + f) * TO_CM
        check(abs(level["energy_cm"] - mean) < 2e-4 + 3e-5 * edge,
              f"{name} v = {v}: energy_cm {level['energy_cm']} against {mean}")
        energy = bottom + level["energy_cm"] / TO_CM
        inner, outer = level["inner_turning_point_bohr"], level["outer_turning_point_bohr"]
        miss = fit_miss(p, points, energy, mass, inner, outer)
        got = level["fit_miss_cm"]
        # The program's midpoint steps (a 64th of the level's width) lose
        # most near the turning point, more for the higher levels' reach.
        tolerance = 1e-3 if v <= 2 else 4e-3
        check(got is not None and abs(got - miss) <= tolerance * miss,
              f"{name} v = {v}: fit_miss_cm {got} against an independent integral {miss}")
    if not degrees_to_check:
        return
    means = {}
    for degree in degrees_to_check:
        q = polynomial(refit(r, [pt[1] for pt in points], degree, centre), centre)
        w, f, _ = edge_levels(q, a, b, mass, len(levels))
        means[degree] = 0.5 * (w + f) * TO_CM
    own = 0.5 * (wall + flat) * TO_CM
    for k, level in enumerate(levels):
        move = max(abs(means[d][k] - own[k]) for d in degrees_to_check)
        got = level["degree_move_cm"]
        check(got is not None and abs(got - move) < 2e-4,
              f"{name} v = {level['v']}: degree_move_cm {got} against the refits' {move}")


# --- the curve through the points ---------------------------------------

def stencil(r, i, size, spacing=0.03):
    """i, then alternately the nearest point left and right at least `spacing` beyond the last taken."""
    chosen, left, right, take_left = [i], i, i, True
    n = len(r)
    while len(chosen) < size:
        l = next((j for j in range(left - 1, -1, -1) if r[left] - r[j] >= spacing or j == 0), None)
        rr = next((j for j in range(right + 1, n) if r[j] - r[right] >= spacing or j == n - 1), None)
        if l is None and rr is None:
            break
        if (take_left and l is not None) or rr is None:
            left = l
            chosen.append(l)
        else:
            right = rr
            chosen.append(rr)
        take_left = not take_left
    return chosen


class HermiteCurve:
    """The quintic Hermite curve of u = r (E - E_min) with slopes and curvatures of `size`-point polynomials."""

    def __init__(self, r, e, size):
        self.r = np.array(r)
        self.reference = min(e)
        self.u = self.r * (np.array(e) - self.reference)
        self.du, self.d2u = [], []
        for i in range(len(r)):
            picked = stencil(self.r, i, size)
            t = self.r[picked] - self.r[i]
            c = np.linalg.solve(np.vander(t, size, increasing=True), self.u[picked])
            self.du.append(c[1])
            self.d2u.append(2.0 * c[2])

    def height(self, x):
        x = np.asarray(x, dtype=float)
        i = np.clip(np.searchsorted(self.r, x, side="right") - 1, 0, len(self.r) - 2)
        h = self.r[i + 1] - self.r[i]
        s = (x - self.r[i]) / h
        # The six quintic Hermite basis functions on [0, 1].
        h1 = 10 * s**3 - 15 * s**4 + 6 * s**5
        g0 = s - 6 * s**3 + 8 * s**4 - 3 * s**5
        g1 = -4 * s**3 + 7 * s**4 - 3 * s**5
        k0 = 0.5 * (s**2 - 3 * s**3 + 3 * s**4 - s**5)
        k1 = 0.5 * (s**3 - 2 * s**4 + s**5)
        du, d2u = np.array(self.du), np.array(self.d2u)
        u = (self.u[i] + (self.u[i + 1] - self.u[i]) * h1 + h * du[i] * g0 + h * du[i + 1] * g1
             + h * h * d2u[i] * k0 + h * h * d2u[i + 1] * k1)
        return u / x


def typed_half_units(e):
    """Half a unit in the last digit the file gives each energy, in the unit
    that needs the fewest digits in all: the decimal place most points end
    at or the count of significant digits most have, whichever more points
    follow, and a point's own last digit where it shows more."""
    def digits(x):
        if x == 0.0:
            return 1
        for d in range(1, 17):
            if abs(float(f"{x:.{d - 1}e}") - x) <= 2.0 * math.ulp(x):
                return d
        return 17
    best = min(UNIT_FACTORS, key=lambda f: sum(digits(x * f) for x in e))
    typed = [x * best for x in e if x != 0.0]
    if all(digits(x) == 17 for x in typed):
        return [0.0] * len(e)
    magnitude = {x: math.floor(math.log10(abs(x))) for x in typed}
    last = {x: magnitude[x] - digits(x) + 1 for x in typed}
    places = collections.Counter(last[x] for x in typed).most_common(1)[0]
    counts = collections.Counter(digits(x) for x in typed).most_common(1)[0]
    half = []
    for x in e:
        if x == 0.0:
            half.append(0.0)
            continue
        t = x * best
        files = places[0] if places[1] >= counts[1] else magnitude[t] - counts[0] + 1
        half.append(0.5 * 10.0 ** min(last[t], files) / best)
    return half


def check_curve_levels(case, name, count, with_terms=False):
    points = sorted((row["r_bohr"], row["energy_hartree"]) for row in case["residuals"])
    r, e = [pt[0] for pt in points], [pt[1] for pt in points]
    mass = case["reduced_mass_u"] * ME_PER_U
    seven, nine = HermiteCurve(r, e, 7), HermiteCurve(r, e, 9)
    levels = case["interpolated"]["levels"][:count]
    bottom = min(seven.height(np.linspace(r[0], r[-1], 200001)))
    # The low levels live far from the ends of a whole scan: the box is cut
    # where the curve is 3 hartree above them (their density there is nil).
    top = bottom + levels[-1]["energy_cm"] / TO_CM + 3.0
    x = np.linspace(r[0], r[-1], 400001)
    inside = x[seven.height(x) < top]
    a, b = max(r[0], inside[0]), min(r[-1], inside[-1])
    grid, values7, vectors = box_levels(lambda q: seven.height(q) - bottom, a, b, mass, count, 1400, True)
    values9 = box_levels(lambda q: nine.height(q) - bottom, a, b, mass, count, 1400)
    half = typed_half_units(e)
    step = grid[1] - grid[0]
    difference = np.abs(nine.height(grid) - seven.height(grid))
    for k, level in enumerate(levels):
        density = vectors[:, k] ** 2
        unsigned = float(np.sum(density * difference) / np.sum(density))
        weights = np.zeros(len(r))
        j = np.clip(np.searchsorted(r, grid, side="right") - 1, 0, len(r) - 2)
        s = np.clip((grid - np.array(r)[j]) / (np.array(r)[j + 1] - np.array(r)[j]), 0.0, 1.0)
        np.add.at(weights, j, density / step * step * (1 - s))
        np.add.at(weights, j + 1, density / step * step * s)
        rounding = 2.0 * math.sqrt(sum((w * h) ** 2 / 3.0 for w, h in zip(weights, half)))
        expected = (max(abs(values9[k] - values7[k]), unsigned) + rounding) * TO_CM
        got = level["interpolation_error_cm"]
        check(got is not None and abs(got - expected) <= 0.03 * expected,
              f"{name} v = {level['v']}: interpolation_error_cm {got} against {expected} "
              f"(rounding {rounding * TO_CM}, curves {max(abs(values9[k] - values7[k]), unsigned) * TO_CM})")
    if not with_terms:
        return
    # E(v, J): the radial equation with the centrifugal term on the same box,
    # less its J = 0 level, above energy_cm.
    highest = max(len(level["rotational_terms_cm"]) for level in levels)
    radial = [box_levels(lambda q, j=j: seven.height(q) - bottom + j * (j + 1) / (2.0 * mass * q * q), a, b, mass,
                         count, 1400) for j in range(highest)]
    for k, level in enumerate(levels):
        for j, term in enumerate(level["rotational_terms_cm"]):
            expected = level["energy_cm"] + (radial[j][k] - radial[0][k]) * TO_CM
            check(abs(term - expected) < 3e-6,
                  f"{name} v = {level['v']} J = {j}: rotational term {term} against the radial equation's {expected}")


def curve_minimum(curve, a, b):
    x = np.linspace(a, b, 200001)
    i = int(np.argmin(curve.height(x)))
    lo, hi = x[max(i - 1, 0)], x[min(i + 1, len(x) - 1)]
    for _ in range(200):
        m1, m2 = lo + 0.382 * (hi - lo), hi - 0.382 * (hi - lo)
        if curve.height(m1) < curve.height(m2):
            hi = m2
        else:
            lo = m1
    return curve.reference + float(curve.height(0.5 * (lo + hi)))


def check_asymptote(program, scratch):
    """De and D0 of the curve through the points when its last two points
    reach the asymptote (the last step and a C6/r^6 tail through them both
    below 1 cm-1: the asymptote is the last energy plus that tail); when
    the last step is larger, the fitted tail's within its uncertainty, or
    none where the last points do not bend over toward a limit."""
    lines = deck_text("h2-whole.deck").split("\n")
    points = [tuple(float(v) for v in line.split()) for line in lines[4:-2]]
    for name, kept in (("h2-whole.deck", points), ("h2-whole.deck to 7 bohr and 14", [
            p for p in points if p[0] <= 7.0 or p[0] == 14.0]), ("h2-whole.deck to 3 bohr", [
            p for p in points if p[0] <= 3.0])):
        # No constants in the report (Npert 1: the cut curve's fit has none
        # to give), the atoms' masses from --masses.
        control = lines[2].split()
        text = "\n".join(lines[:2] + [" ".join([str(len(kept))] + control[1:3] + ["1"])] + [lines[3]] +
                         [f"{r!r} {e!r}" for r, e in kept] + [""])
        found = case_of(program, scratch, "cut.deck", text, ["--masses", "1.00782503223,1.00782503223"])["interpolated"]
        r, e = [p[0] for p in kept], [p[1] for p in kept]
        rise = e[-1] - e[-2]
        tail = rise / (r[-2] ** -6 - r[-1] ** -6) * r[-1] ** -6
        reached = rise * TO_CM < 1.0 and tail * TO_CM < 1.0
        bottom = curve_minimum(HermiteCurve(r, e, 7), r[0], r[-1])
        if reached:
            # The asymptote reached: the top and De from the last energy and the tail.
            check(abs(found["top_cm"] - (min(e[0], e[-1] + tail) - bottom) * TO_CM) < 1e-4,
                  f"{name}: top_cm {found['top_cm']} against {(min(e[0], e[-1] + tail) - bottom) * TO_CM}")
            de = (e[-1] + tail - bottom) * TO_CM
            d0 = de - found["levels"][0]["energy_cm"] if found["levels"][0]["trusted"] else None
            for key, value in (("de_cm", de), ("d0_cm", d0)):
                got = found[key]
                check((got is None) == (value is None) and (value is None or abs(got - value) < 1e-4),
                      f"{name}: {key} {got} against {value} (the last step {rise * TO_CM} cm-1, the tail {tail * TO_CM})")
        elif found["de_cm"] is None:
            # Not reached, and the curve through the last points does not bend
            # over toward a limit (its curvature at the last point is not
            # negative): no asymptote, the top the lower end point's energy.
            check(found["extrapolation"]["asymptote_source"] is None and found["d0_cm"] is None,
                  f"{name}: an asymptote without De: {found['extrapolation']}")
            check(abs(found["top_cm"] - (min(e[0], e[-1]) - bottom) * TO_CM) < 1e-4,
                  f"{name}: top_cm {found['top_cm']} against {(min(e[0], e[-1]) - bottom) * TO_CM}")
        else:
            # Not reached (a step of 1 cm-1 or more): the asymptote is the
            # tail's fitted beyond the last point, De its distance from the
            # minimum within its stated uncertainty of the exact curve's
            # (Pachucki: -1.1744759314 hartree against two atoms at -1), and
            # the top that asymptote.
            exact = 0.1744759314002167 * TO_CM
            got, spread = found["de_cm"], found["de_uncertainty_cm"]
            check(found["extrapolation"]["asymptote_source"] == "fitted tail" and abs(got - exact) <= spread,
                  f"{name}: De {got} +- {spread} from {found['extrapolation']['asymptote_source']!r} against the "
                  f"exact curve's {exact}")
            check(abs(found["top_cm"] - got) < 1e-6, f"{name}: top_cm {found['top_cm']} against De {got}")

def main():
    program, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    co = case_of(program, scratch, "co.deck")
    check_polynomial_levels(co, "co.deck")
    check_curve_levels(co, "co.deck", 3)
    whole = case_of(program, scratch, "co-whole.deck")
    higher = range(whole["norder"] + 1, min(whole["npts"] - 2, 13) + 1)
    check_polynomial_levels(whole, "co-whole.deck", higher)
    check_curve_levels(case_of(program, scratch, "h2.deck"), "h2.deck", 1)
    check_curve_levels(case_of(program, scratch, "h2-whole.deck"), "h2-whole.deck", 3, with_terms=True)
    check_asymptote(program, scratch)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
