#!/usr/bin/env python3
"""The centrifugal constants of --json (Bv, Dv, Hv of both curves' levels)
against the true levels of exact curves.

usage: centrifugal_constants_test.py PROGRAM SCRATCH_DIR

The truth is our own sinc-DVR (levels_truth.py), independent of the
program's Numerov grid and of its perturbation theory:
- Bv, Dv and Hv of each trusted level whose bv_error_cm is below 1e-7 of
  Bv against a least-squares fit of the
  DVR's E(v, J) - E(v, 0) in x = J(J+1) over a few small J (the fit's
  terms Bv x - Dv x^2 + Hv x^3 + ..., two more than judged);
- Bv of each trusted level, top levels included, within 1e-5 of
  <v| hbar^2/(2 mu r^2) |v> from the DVR's own wavefunction, and never
  farther from it than its own bv_error_cm (when above the DVR's 1e-9).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels_truth as lt  # noqa: E402

FAILURES = []

# (curve, grid, digits, highest J of the fit, terms fitted, levels judged
# below this fraction of De). The J ranges keep the fit's dropped terms
# below its noise: CO-like Hv x^3 is 1e-2 cm-1 at J = 30, H2-like Lv x^4
# 1e-3 cm-1 at J = 5.
CASES = [
    ("emo-co", "mixed", "exact", 30, 6, 0.9),
    ("morse-hcl", "mixed", "exact", 16, 6, 0.9),
    ("rydberg-h2", "mixed", "exact", 5, 5, 0.9),
    ("emo-cl2", "window", "6sig", 30, 5, 0.3),
]
# Relative tolerances of the fit's constants (its own precision, from the
# dropped terms and the DVR's rounding, is about a tenth of these).
WITHIN = {"bv_cm": 1e-6, "dv_cm": 1e-4, "hv_cm": 2e-2}
BV_OF_TRUSTED = 1e-5


def fail(what, message):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def dvr(curve, e_max_cm, js):
    """The DVR's E(v, J) for each J of js (cm-1) and <v|B|v> of J = 0."""
    mu = curve.mu() * lt.ELECTRON_MASSES_PER_U
    r, kinetic = lt.dvr_grid(curve, e_max_cm)
    b = 1 / (2 * mu * r * r)
    energies, bv = {}, []
    for j in js:
        h = kinetic + np.diag(curve(r) + j * (j + 1) * b)
        if j == 0:
            values, vectors = np.linalg.eigh(h)
            bv = list((vectors ** 2 * b[:, None]).sum(axis=0) * lt.HARTREE_CM)
        else:
            values = np.linalg.eigvalsh(h)
        energies[j] = list(values * lt.HARTREE_CM)
    count = sum(1 for e in energies[0] if e < e_max_cm)
    return {j: e[:count] for j, e in energies.items()}, bv[:count]


def fitted_constants(energies, v, jmax, terms):
    """Bv, Dv, Hv (cm-1) from the least-squares fit of E(v, J) - E(v, 0)."""
    x = np.array([j * (j + 1) for j in range(1, jmax + 1)], dtype=float)
    rise = np.array([energies[j][v] - energies[0][v] for j in range(1, jmax + 1)])
    design = np.vstack([x ** k for k in range(1, terms + 1)]).T
    scale = np.abs(design).max(axis=0)
    c = np.linalg.lstsq(design / scale, rise, rcond=None)[0] / scale
    return {"bv_cm": c[0], "dv_cm": -c[1], "hv_cm": c[2]}


def check_case(program, scratch, name, kind, digits, jmax, terms, below_de):
    curve = lt.curves()[name]
    what = f"{name} {kind} {digits}"
    _, case = lt.run_case(program, scratch, curve, kind, digits)
    families = {"polynomial": case.get("levels") or [], "interpolated": (case.get("interpolated") or {}).get("levels") or []}
    top = max([lv["energy_cm"] for f in families.values() for lv in f] + [1.0])
    e_max = min(1.02 * top + 10, below_de * curve.de * lt.HARTREE_CM)
    energies, bv_truth = dvr(curve, e_max, range(jmax + 1))
    judged = 0
    for family, levels in families.items():
        for level in levels:
            v = level["v"]
            if not level["trusted"] or v >= len(energies[jmax]):
                continue
            judged += 1
            fit = fitted_constants(energies, v, jmax, terms)
            # The constants where the level's own Bv is held to 1e-7.
            for key, within in WITHIN.items() if level["bv_error_cm"] <= 1e-7 * level["bv_cm"] else ():
                if abs(level[key] - fit[key]) > within * abs(fit[key]):
                    fail(f"{what} {family} v = {v}", f"{key} {level[key]!r}, the fit of the DVR's levels {fit[key]!r}")
            error = abs(level["bv_cm"] - bv_truth[v])
            if error > BV_OF_TRUSTED * bv_truth[v]:
                fail(f"{what} {family} v = {v}", f"Bv {level['bv_cm']!r} is {error / bv_truth[v]:.1e} of the "
                                                  f"DVR's {bv_truth[v]!r} off")
            if error > max(level["bv_error_cm"], 1e-9 * bv_truth[v]) * 1.5:
                fail(f"{what} {family} v = {v}", f"Bv {error:.2e} cm-1 off, its bv_error_cm {level['bv_error_cm']!r}")
    print(f"{what}: {judged} trusted levels judged")
    if judged == 0:
        fail(what, "no trusted level to judge")


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    for case in CASES:
        try:
            check_case(program, scratch, *case)
        except RuntimeError as error:
            fail(" ".join(case[:3]), str(error))
    print(f"{len(FAILURES)} failed")
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
