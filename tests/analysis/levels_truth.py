"""Exact potential curves, the grids scans are computed on, and their true
vibrational-rotational levels from a solver of our own, to hold brevon's
levels to.

The truth: a Colbert-Miller sinc-DVR (D. T. Colbert and W. H. Miller,
J. Chem. Phys. 96, 1982 (1992)) of the exact analytic curve on a uniform grid
of the whole line the wavefunctions reach, H = T + V(r) + J(J+1)/(2 mu r^2)
in atomic units, converged far below the tolerances judged (the Morse curve's
levels against the closed form omega(v + 1/2) - omega x (v + 1/2)^2 prove
the solver; the sweep prints each curve's convergence on a finer and wider
grid).

Units as the program's levels: mu = the reduced mass of the deck's isotopes
in u times 1822.888489 electron masses, 1 hartree = E_h/(hc) = 219474.6292
cm-1 (the 1986 constants behind the report's omega_e and B_e); energies above
the curve's minimum.
"""
import json
import math
import os
import shutil
import subprocess

import numpy as np

HARTREE_CM = 4.3597482e-18 / (6.6260755e-34 * 29979245800)
ELECTRON_MASSES_PER_U = 1822.888489
BOHR_PER_ANGSTROM = 1 / 0.529177249

# Slot of the program's isotope table -> atomic mass (u), for the atoms used here.
ISOTOPE_MASS_U = {1: 1.007825035, 12: 12.0, 16: 15.99491463, 35: 34.968852728, 40: 39.9623837, 127: 126.904473}


class Curve:
    """An exact curve V(r) in hartree above its minimum at re (bohr); de is
    its asymptote above the minimum (hartree)."""

    def __init__(self, name, potential, re, de, isotopes, r_low):
        self.name = name
        self.potential = potential
        self.re = re
        self.de = de
        self.isotopes = isotopes
        self.r_low = r_low  # the truth's grid starts here, far up the inner wall

    def __call__(self, r):
        return self.potential(np.asarray(r, dtype=float))

    def mu(self):
        a, b = (ISOTOPE_MASS_U[i] for i in self.isotopes)
        return a * b / (a + b)

    def turning_point(self, energy, side):
        """The distance on the inner (side -1) or outer (+1) wall where V = energy."""
        lo, hi = (self.r_low, self.re) if side < 0 else (self.re, self.re * 40)
        if side > 0 and self(hi) < energy:
            return hi
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            if (self(mid) > energy) == (side < 0):
                lo = mid
            else:
                hi = mid
        return 0.5 * (lo + hi)


def morse(de, a, re):
    return lambda r: de * (1 - np.exp(-a * (r - re))) ** 2


def extended_morse(de, re, phi, p=4):
    """Morse with an exponent varying along y = (r^p - re^p)/(r^p + re^p)."""
    def v(r):
        y = (r ** p - re ** p) / (r ** p + re ** p)
        exponent = sum(c * y ** i for i, c in enumerate(phi))
        return de * (1 - np.exp(-exponent * (r - re))) ** 2
    return v


def rydberg(de, a, re):
    return lambda r: de * (1 - (1 + a * (r - re)) * np.exp(-a * (r - re)))


def lennard_jones(de, re):
    return lambda r: de * ((re / r) ** 12 - 2 * (re / r) ** 6 + 1)


def curves():
    """The curves: a Morse hydride, CO- and Cl2-like extended Morse, an H2-like
    Rydberg curve (light: widely spaced levels) and an Ar2-like Lennard-Jones
    well 100 cm-1 deep."""
    h2_mu = ISOTOPE_MASS_U[1] / 2 * ELECTRON_MASSES_PER_U
    h2_omega = 4401 / HARTREE_CM
    h2_de = 0.1745
    return {
        "morse-hcl": Curve("morse-hcl", morse(0.1697, 0.99, 2.4086), 2.4086, 0.1697, (1, 35), 1.2),
        "emo-co": Curve("emo-co", extended_morse(0.41, 2.1322, (1.21, 0.12, 0.06)), 2.1322, 0.41, (12, 16), 1.3),
        "rydberg-h2": Curve("rydberg-h2", rydberg(h2_de, math.sqrt(h2_mu * h2_omega ** 2 / h2_de), 1.401), 1.401,
                            h2_de, (1, 1), 0.3),
        "emo-cl2": Curve("emo-cl2", extended_morse(0.0915, 3.757, (1.065, 0.08, 0.03)), 3.757, 0.0915, (35, 35),
                         2.6),
        "lj-ar2": Curve("lj-ar2", lennard_jones(99.5 / HARTREE_CM, 7.1), 7.1, 99.5 / HARTREE_CM, (40, 40), 5.2),
    }


def morse_levels_cm(de, a, mu_me):
    """The closed form: every bound level of a Morse curve above its minimum."""
    omega = a * math.sqrt(2 * de / mu_me)
    omega_x = a * a / (2 * mu_me)
    count = int(math.floor(2 * de / omega - 0.5)) + 1
    return [HARTREE_CM * (omega * (v + 0.5) - omega_x * (v + 0.5) ** 2) for v in range(count)]


MAX_TRUTH_POINTS = 2500


def dvr_grid(curve, e_max_cm, r_high=None, scale=1.0):
    """The DVR's grid r (bohr) for the levels below e_max_cm and its kinetic
    energy matrix (hartree)."""
    mu = curve.mu() * ELECTRON_MASSES_PER_U
    e_max = e_max_cm / HARTREE_CM
    # A step of pi/(4 k) for the largest local wavenumber of the levels sought.
    k = math.sqrt(2 * mu * (e_max + 0.3 * (curve.de if curve.de else e_max)))
    step = scale * math.pi / (4 * k)
    r_low = curve.turning_point(e_max + 1.0, -1)
    if r_high is None:
        r_high = truth_outer_limit(curve, e_max)
    # A level within a hair of the asymptote reaches further than this; its
    # truth is then unconverged, which the sweep's finer grid shows.
    r_high = min(r_high, r_low + MAX_TRUTH_POINTS * step / scale)
    r = np.arange(r_low, r_high, step)
    n = np.arange(len(r))
    diff = n[:, None] - n[None, :]
    with np.errstate(divide="ignore"):
        kinetic = np.where(diff == 0, math.pi ** 2 / 3, 2.0 / np.where(diff == 0, 1, diff) ** 2)
    kinetic = kinetic * np.where(diff % 2 == 0, 1.0, -1.0) / (2 * mu * step * step)
    return r, kinetic


def dvr_levels_cm(curve, e_max_cm, js=(0,), r_high=None, scale=1.0):
    """The true levels E(v, J) (cm-1 above the minimum) below e_max_cm, for
    each J of js: {J: [E(0, J), E(1, J), ...]}. scale < 1 refines the grid
    (the convergence check)."""
    mu = curve.mu() * ELECTRON_MASSES_PER_U
    r, kinetic = dvr_grid(curve, e_max_cm, r_high, scale)
    v = curve(r)
    result = {}
    for j in js:
        h = kinetic + np.diag(v + j * (j + 1) / (2 * mu * r * r))
        energies = np.linalg.eigvalsh(h) * HARTREE_CM
        result[j] = [float(e) for e in energies if e < e_max_cm]
    return result


def truth_outer_limit(curve, e_max):
    """Far enough out that a level below e_max has decayed (30 decay lengths
    past its turning point), within a curve that stays bound there."""
    mu = curve.mu() * ELECTRON_MASSES_PER_U
    outer = curve.turning_point(e_max, +1)
    gap = max((curve.de or 0) - e_max, 1e-6) if curve.de else e_max
    return min(outer + 30 / math.sqrt(2 * mu * gap), curve.re * 12)


# ---- grids and decks ---------------------------------------------------------

def uniform(lo, hi, step):
    count = int(math.floor((hi - lo) / step + 1e-9))
    return [lo + i * step for i in range(count + 1)]


# The polynomial's cases: (step in angstrom, height in De, degree).
WINDOWS = {"window": (0.02, 0.3, 12), "window-narrow": (0.01, 0.15, 10)}


def grid(curve, kind):
    """The distances (bohr) of a scan as quantum chemists compute them.
    fine-<h>A: uniform h angstrom across the well up to the highest energy 200
    points allow (at most 0.9 De); mixed: 0.02 angstrom where V < 0.25 De,
    0.1 bohr up the inner wall to 3 De and out to 0.9 De, then 0.5 bohr out to where
    the curve is flat; coarse: 0.05 angstrom where V < 0.25 De, 0.2 bohr
    beyond, 1 bohr far out; window: 0.02 angstrom up to 0.3 De, fitted at
    degree 12, window-narrow: 0.01 angstrom up to 0.15 De at degree 10 (the
    polynomial's cases)."""
    de = curve.de
    if kind.startswith("fine-"):
        step = float(kind[5:-1]) * BOHR_PER_ANGSTROM
        top = 0.9 * de
        while True:
            lo, hi = curve.turning_point(top, -1), curve.turning_point(top, +1)
            if (hi - lo) / step + 1 <= 200:
                return uniform(lo, hi, step)
            top *= 0.95
    if kind in WINDOWS:
        step, height, _ = WINDOWS[kind]
        step *= BOHR_PER_ANGSTROM
        return uniform(curve.turning_point(height * de, -1), curve.turning_point(height * de, +1), step)
    near, middle, far = {"mixed": (0.02 * BOHR_PER_ANGSTROM, 0.1, 0.5),
                         "coarse": (0.05 * BOHR_PER_ANGSTROM, 0.2, 1.0)}[kind]
    near_lo, near_hi = curve.turning_point(0.25 * de, -1), curve.turning_point(0.25 * de, +1)
    points = uniform(near_lo, near_hi, near)
    inner_end = curve.turning_point(3 * de, -1)
    r = near_lo - middle
    while r >= inner_end:
        points.insert(0, r)
        r -= middle
    r = points[-1] + middle
    outer_mid = curve.turning_point(0.9 * de, +1)
    while r <= outer_mid:
        points.append(r)
        r += middle
    flat = curve.turning_point(de * (1 - 1e-7), +1)
    while r <= flat and len(points) < 200:
        points.append(r)
        r += far
    return points


def six_digits_cm(hartree):
    """An energy above the minimum given in cm-1 to 6 significant digits, back in hartree."""
    cm = hartree * HARTREE_CM
    return float(f"{cm:.6g}") / HARTREE_CM if cm != 0 else 0.0


def deck_text(curve, kind, digits, norder=None, nexpnd=0, short_tail=False):
    norder = norder or (WINDOWS[kind][2] if kind in WINDOWS else 8)
    r = grid(curve, kind)
    if short_tail:
        r = [x for x in r if x < curve.re or curve(x) < 0.99 * curve.de]
    energies = [float(e) for e in curve(np.array(r))]
    if digits == "6sig":
        energies = [six_digits_cm(e) for e in energies]
    lowest = r[int(np.argmin(energies))]
    lines = ["1", f"{curve.name} {kind} {digits}" + (" to 0.99 De" if short_tail else ""), f"{len(r)} {norder} {nexpnd} 0", repr(lowest)]
    lines += [f"{ri!r} {ei!r}" for ri, ei in zip(r, energies)]
    lines.append(f"{curve.isotopes[0]} {curve.isotopes[1]}")
    return "\n".join(lines) + "\n"


def run(program, scratch, deck, extra=()):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    result = subprocess.run([os.path.abspath(program), "--json", "out.json", *extra], input=deck.encode(), capture_output=True,
                            cwd=scratch, timeout=300)
    # A case whose legacy search fails still has its analysis line.
    path = os.path.join(scratch, "out.json")
    line = open(path).readline() if os.path.exists(path) else ""
    record = json.loads(line) if line else {}
    if "case" not in record:
        raise RuntimeError(f"exit status {result.returncode}, no case: {result.stderr[-300:]!r}")
    return record


def run_case(program, scratch, curve, kind, digits, extra=()):
    """The deck of a curve on a grid and its case; a whole scan whose legacy
    minimum search fails at degree 8 (a flat far tail pulls it off the well)
    is tried with the expansion point held at the lowest point, then with
    the tail cut where the curve is 0.99 De up (a van der Waals tail to
    1e-7 of De defeats every degree). Returns (deck, case)."""
    tries = ((None, 0, False),) if kind in WINDOWS else ((8, 0, False), (8, 1, False), (8, 0, True))
    for degree, nexpnd, short_tail in tries:
        deck = deck_text(curve, kind, digits, degree, nexpnd, short_tail)
        try:
            return deck, run(program, scratch, deck, extra)
        except RuntimeError:
            if (degree, nexpnd, short_tail) == tries[-1]:
                raise


# ---- judging -----------------------------------------------------------------

TRUSTED_WITHIN_CM = 0.02
NEVER_TRUSTED_ABOVE_CM = 0.05


def judge_levels(levels, truth, check_low_trusted=None):
    """The rules for a list of reported levels against the true E(v, J = 0):
    {"worst_trusted", "wrongly_trusted": [(v, error)], "loose": [(v, error)],
     "untrusted_low": [v], "trusted": n, "count": n}."""
    report = {"worst_trusted": 0.0, "wrongly_trusted": [], "loose": [], "untrusted_low": [], "trusted": 0,
              "count": len(levels), "unjudged": []}
    for level in levels:
        v = level["v"]
        if v >= len(truth) or level.get("energy_cm") is None:
            report["unjudged"].append(v)
            continue
        error = level["energy_cm"] - truth[v]
        if level.get("trusted"):
            report["trusted"] += 1
            report["worst_trusted"] = max(report["worst_trusted"], abs(error))
            if abs(error) > NEVER_TRUSTED_ABOVE_CM:
                report["wrongly_trusted"].append((v, error))
            elif abs(error) > TRUSTED_WITHIN_CM:
                report["loose"].append((v, error))
        elif check_low_trusted is not None and truth[v] < check_low_trusted:
            report["untrusted_low"].append(v)
    return report


def judge_terms(levels, truth_by_j, within=TRUSTED_WITHIN_CM):
    """The trusted levels' rotational terms E(v, J) at the J of truth_by_j:
    [(v, J, error)] beyond `within`, and the worst error."""
    misses, worst = [], 0.0
    for level in levels:
        terms = level.get("rotational_terms_cm") or []
        if not level.get("trusted"):
            continue
        for j, truth in truth_by_j.items():
            v = level["v"]
            if j < len(terms) and terms[j] is not None and v < len(truth):
                error = terms[j] - truth[v]
                worst = max(worst, abs(error))
                if abs(error) > within:
                    misses.append((v, j, error))
    return misses, worst
