#!/usr/bin/env python3
"""The centrifugal constants of --json (Bv to Mv of both curves' levels)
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
  farther from it than its own bv_error_cm (when above the DVR's 1e-9);
- Dv to Mv of the same levels in the lower quarter of the well of exact
  points against the Rayleigh-Schroedinger series in x
  of the DVR's own Hamiltonian, order by order in its J = 0 eigenbasis
  (E_k = <v|B|psi_k-1>, psi_k = R (B psi_k-1 - sum_i E_i psi_k-i), R the
  reduced resolvent): Lv and Mv are beyond what a fit of levels resolves.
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
# Relative tolerances against the series of the DVR's Hamiltonian.
SERIES_WITHIN = {"dv_cm": 1e-5, "hv_cm": 1e-4, "lv_cm": 1e-3, "mv_cm": 1e-2}
SERIES_BELOW_DE = 0.25
SERIES_KEYS = ["bv_cm", "dv_cm", "hv_cm", "lv_cm", "mv_cm"]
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
            zero = (vectors, values)
        else:
            values = np.linalg.eigvalsh(h)
        energies[j] = list(values * lt.HARTREE_CM)
    count = sum(1 for e in energies[0] if e < e_max_cm)
    return {j: e[:count] for j, e in energies.items()}, bv[:count], series_constants(*zero, b, count)


def series_constants(vectors, values, b, count):
    """Bv to Mv (cm-1, the signs of Bv x - Dv x^2 + Hv x^3 + Lv x^4 + Mv x^5)
    of levels 0 .. count-1: Rayleigh-Schroedinger perturbation theory in x
    with the perturbation B = 1/(2 mu r^2) in the DVR's J = 0 eigenbasis."""
    coupling = vectors.T @ (b[:, None] * vectors)
    out = []
    for v in range(count):
        gaps = values[v] - values
        resolvent = np.where(np.arange(len(values)) == v, 0.0, 1.0 / np.where(gaps == 0, 1.0, gaps))
        psi, orders = [np.eye(len(values))[v]], [values[v]]
        for k in range(1, len(SERIES_KEYS) + 1):
            orders.append(coupling[v] @ psi[k - 1])
            psi.append(resolvent * (coupling @ psi[k - 1] - sum(orders[i] * psi[k - i] for i in range(1, k + 1))))
        signs = [1, -1, 1, 1, 1]
        out.append({key: sign * orders[k + 1] * lt.HARTREE_CM for k, (key, sign) in enumerate(zip(SERIES_KEYS, signs))})
    return out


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
    energies, bv_truth, series = dvr(curve, e_max, range(jmax + 1))
    judged = deep_judged = 0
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
            # The higher orders deep in the well of exact points, where the
            # curve through them is the curve: each within its share, or
            # its term at the fit's highest J within 1e-7 cm-1.
            deep = digits == "exact" and level["energy_cm"] < SERIES_BELOW_DE * curve.de * lt.HARTREE_CM
            deep_judged += deep
            for key, within in SERIES_WITHIN.items() if deep else ():
                truth = series[v][key]
                miss = abs(level[key] - truth)
                term = miss * float(jmax * (jmax + 1)) ** (SERIES_KEYS.index(key) + 1)
                if miss > within * abs(truth) and term > 1e-7:
                    fail(f"{what} {family} v = {v}", f"{key} {level[key]!r}, the DVR's series {truth!r}")
            error = abs(level["bv_cm"] - bv_truth[v])
            if error > BV_OF_TRUSTED * bv_truth[v]:
                fail(f"{what} {family} v = {v}", f"Bv {level['bv_cm']!r} is {error / bv_truth[v]:.1e} of the "
                                                  f"DVR's {bv_truth[v]!r} off")
            if error > max(level["bv_error_cm"], 1e-9 * bv_truth[v]) * 1.5:
                fail(f"{what} {family} v = {v}", f"Bv {error:.2e} cm-1 off, its bv_error_cm {level['bv_error_cm']!r}")
    print(f"{what}: {judged} trusted levels judged, {deep_judged} of them against the series")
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
