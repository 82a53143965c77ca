#!/usr/bin/env python3
"""The curve through the points carried beyond them, against exact curves.

usage: levels_beyond_points_test.py PROGRAM SCRATCH_DIR

- Levels: Morse, extended-Morse and Lennard-Jones curves scanned as quantum
  chemists do (0.02 angstrom near the minimum, 0.1 bohr beyond) from 2 De up
  the inner wall to 0.5, 0.8 and 0.95 De on the outer side: every trusted
  level within 0.02 cm-1 of the truth (our own sinc-DVR of the exact curve,
  levels_truth.py), none trusted more than 0.05 off, every level below 0.8 of
  the last point's energy with its energy errors below 0.01 cm-1; De and D0
  (when v = 0 is trusted) within their stated uncertainty
  of the exact ones; with the asymptote given (--asymptote) at 0.95 De, that
  uncertainty below 1 % of De.
- Quasibound levels (J up to 30) of a Lennard-Jones and a Morse curve against
  the phase shift of the exact curve (resonance_truth.py), those of widths
  1e-6 to 1 cm-1: where the points reach past the barrier by half its
  distance again, energies within 0.01 cm-1 and widths within 10 %; where the
  barrier lies beyond the last point (the continuation decides, up to twice
  its distance), widths within a factor of 2.
- Quasibound levels of a heavy curve at high J (an I2-like Morse curve,
  174 levels, its points out to 27 bohr, J up to 100): those at J = 60, 80
  and 100 whose barriers the points reach past by half again, by the same
  rule.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels_truth as lt  # noqa: E402
import resonance_truth as rt  # noqa: E402

FAILURES = []


def fail(what, message):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def scan(curve, outer_r, inner_de=2.0):
    """0.02 angstrom where V < 0.25 De, 0.1 bohr up the inner wall to inner_de
    De and out to outer_r (0.25 bohr past 2 re)."""
    de = curve.de
    lo, hi = curve.turning_point(0.25 * de, -1), curve.turning_point(0.25 * de, +1)
    points = lt.uniform(lo, hi, 0.02 * lt.BOHR_PER_ANGSTROM)
    r, inner_end = lo - 0.1, curve.turning_point(inner_de * de, -1)
    while r >= inner_end:
        points.insert(0, r)
        r -= 0.1
    r = points[-1] + 0.1
    while r < outer_r:
        points.append(r)
        r += 0.1 if r < 2 * curve.re else 0.25
    if outer_r - points[-1] > 0.02:
        points.append(outer_r)
    return points


def deck(curve, points):
    energies = [float(e) for e in curve(np.array(points))]
    lowest = points[int(np.argmin(energies))]
    lines = ["1", f"{curve.name} beyond its points", f"{len(points)} 8 1 0", repr(lowest)]
    lines += [f"{r!r} {e!r}" for r, e in zip(points, energies)]
    lines.append(f"{curve.isotopes[0]} {curve.isotopes[1]}")
    return "\n".join(lines) + "\n"


def check_levels(program, scratch):
    for name in ("morse-hcl", "emo-co", "lj-ar2"):
        curve = lt.curves()[name]
        de_cm = curve.de * lt.HARTREE_CM
        truth = lt.dvr_levels_cm(curve, 0.999 * de_cm)[0]
        for fraction in (0.5, 0.8, 0.95):
            what = f"{name} to {fraction} De"
            points = scan(curve, curve.turning_point(fraction * curve.de, +1))
            found = lt.run(program, scratch, deck(curve, points))["interpolated"]
            last = float(curve(points[-1])) * lt.HARTREE_CM
            verdict = lt.judge_levels(found["levels"], truth)
            # Below 0.8 of the last point's energy every level is trusted.
            verdict["untrusted_low"] = [
                level["v"] for level in found["levels"] if level["energy_cm"] < 0.8 * last and not level["trusted"]]
            for v, error in verdict["wrongly_trusted"] + verdict["loose"]:
                fail(what, f"trusted v = {v} is {error:+.4f} cm-1 from the truth")
            if verdict["untrusted_low"]:
                fail(what, f"v = {verdict['untrusted_low']} lie below 0.8 of the last point's energy and are not trusted")
            for key, exact in (("de", de_cm), ("d0", de_cm - truth[0])):
                got, spread = found[f"{key}_cm"], found[f"{key}_uncertainty_cm"]
                if key == "d0" and got is None and not found["levels"][0]["trusted"]:
                    continue  # D0 waits for a trusted v = 0
                if got is None or spread is None or abs(got - exact) > spread:
                    fail(what, f"{key} {got} +- {spread}, the exact curve's {exact:.4f}")
            print(f"{what}: {verdict['trusted']} of {verdict['count']} levels trusted, worst "
                  f"{verdict['worst_trusted']:.4f} cm-1; De {found['de_cm']:.2f} +- {found['de_uncertainty_cm']:.2f} "
                  f"(exact {de_cm:.2f})")
        # The asymptote given: at 0.95 De, De and D0 to better than 1 % of De.
        points = scan(curve, curve.turning_point(0.95 * curve.de, +1))
        given = repr(float(curve.de))  # the exact curve's minimum is at 0
        found = lt.run(program, scratch, deck(curve, points), ["--asymptote", given])["interpolated"]
        for key, exact in (("de", de_cm), ("d0", de_cm - truth[0])):
            got, spread = found[f"{key}_cm"], found[f"{key}_uncertainty_cm"]
            if key == "d0" and got is None and not found["levels"][0]["trusted"]:
                continue
            # The minimum's own rounding: 1e-6 of De.
            if got is None or not (abs(got - exact) <= spread + 1e-6 * de_cm and spread < 0.01 * de_cm):
                fail(f"{name} to 0.95 De, asymptote given", f"{key} {got} +- {spread}, exact {exact:.4f}")
        if found["extrapolation"]["asymptote_source"] != "given":
            fail(f"{name} asymptote given", f"source {found['extrapolation']['asymptote_source']}")


def barrier_bohr(curve, mu, j):
    r = np.linspace(curve.re, 12 * curve.re, 200001)
    v = curve(r) + j * (j + 1) / (2 * mu * r * r)
    return float(r[int(np.argmax(v))])


def check_quasibound(program, scratch):
    heavy = lt.Curve("morse-i2", lt.morse(0.085258, 0.80486, 5.039), 5.039, 0.085258, (127, 127), 3.5)
    cases = (("lj-ar2", lt.curves()["lj-ar2"], 30.0, 30, None), ("lj-ar2", lt.curves()["lj-ar2"], None, 30, None),
             ("morse-hcl", lt.curves()["morse-hcl"], 12.0, 30, None), ("morse-i2", heavy, 27.0, 100, (60, 80, 100)))
    for name, curve, outer, jmax, only_j in cases:
        mu = curve.mu() * lt.ELECTRON_MASSES_PER_U
        last = outer or curve.turning_point(0.95 * curve.de, +1)
        points = scan(curve, last)
        found = lt.run(program, scratch, deck(curve, points), ["--jmax", str(jmax)])["interpolated"]
        what = f"{name} quasibound, points to {last:.2f} bohr"
        judged = {"near": 0, "far": 0}
        v = lambda r: curve(r) - curve.de  # the asymptote at 0
        inner = curve.turning_point(40 * curve.de, -1)
        for level in found["quasibound"]:
            if not 1e-6 <= level["width_cm"] <= 1.0 or (only_j and level["j"] not in only_j):
                continue
            j, e = level["j"], level["energy_cm"] / lt.HARTREE_CM - curve.de
            step = math.pi / (40 * math.sqrt(2 * mu * (e + curve.de)))
            match = max(3 * last, 8 * barrier_bohr(curve, mu, j))
            er, width = rt.resonance(v, mu, j, e, min(0.5 / lt.HARTREE_CM, 2 * e), inner, match, step)
            er_cm, width_cm = (er + curve.de) * lt.HARTREE_CM, width * lt.HARTREE_CM
            off, ratio = level["energy_cm"] - er_cm, level["width_cm"] / width_cm
            near = 1.5 * barrier_bohr(curve, mu, j) <= last
            if not near and barrier_bohr(curve, mu, j) > 2 * last:
                continue  # a barrier more than twice as far out as the last point: not judged
            judged["near" if near else "far"] += 1
            label = f"{what} v = {level['v']} J = {j}"
            if near and (abs(off) > 0.01 or abs(ratio - 1) > 0.1):
                fail(label, f"E {level['energy_cm']:.5f} width {level['width_cm']:.4e}, the phase shift's "
                            f"{er_cm:.5f} {width_cm:.4e}")
            if not near and not 0.5 <= ratio <= 2:
                fail(label, f"E {level['energy_cm']:.5f} +- {level['energy_error_cm']:.2e} width "
                            f"{level['width_cm']:.4e}, the phase shift's {er_cm:.5f} {width_cm:.4e}")
        print(f"{what}: {judged['near']} levels with the barrier inside the points, {judged['far']} beyond")
        if only_j and judged["near"] < len(only_j):
            fail(what, f"{judged['near']} levels at J = {only_j} judged with the barrier inside the points, not "
                       f"{len(only_j)}")
        if judged["near"] + judged["far"] == 0:
            fail(what, "no quasibound level of width 1e-6 to 1 cm-1")


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    check_levels(program, scratch)
    check_quasibound(program, scratch)
    if FAILURES:
        print(f"{len(FAILURES)} failures")
        sys.exit(1)
    print("levels beyond the points within the rules")


if __name__ == "__main__":
    main()
