#!/usr/bin/env python3
"""Every exact curve on every grid, both energy roundings: the levels of
--json (the curve through the points and the fitted polynomial) against the
true levels of the curve. A sweep to run by hand (a minute or so); the CTest
check levels_against_truth_test.py runs a representative few of these cases.

usage: levels_sweep.py PROGRAM SCRATCH_DIR [--repro DIR] [--curves a,b] [--grids a,b] [--jmax N]

Prints one row per curve, grid, rounding and family: the levels reported,
trusted, the worst trusted error, wrongly trusted levels (true error above
0.05 cm-1), loose ones (0.02 to 0.05) and, on the fine grids, the levels below
80 % of the top not trusted; then the rotational terms of the trusted levels
at J = 1, 10, 30 against the radial equation's. With --repro, the deck of
every case with a wrongly trusted level is saved there.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels_truth as lt  # noqa: E402

GRIDS = ("fine-0.005A", "fine-0.01A", "fine-0.02A", "mixed", "coarse", "window", "window-narrow")
DIGITS = ("exact", "6sig")


def truth_for(curve, case, js):
    """The true E(v, J) (cm-1) up to above anything the case reports, and how
    far a finer, wider truth grid moves them (the truth's own uncertainty)."""
    energies = [level["energy_cm"] for family in families(case).values() for level in family
                if level.get("energy_cm") is not None]
    top = max(energies + [case.get("interpolated", {}) and case["interpolated"].get("top_cm") or 0.0, 1.0])
    e_max = min(1.05 * top + 50, curve.de * lt.HARTREE_CM * (1 - 1e-9))
    truth = lt.dvr_levels_cm(curve, e_max, js)
    finer = lt.dvr_levels_cm(curve, e_max, (0,), scale=0.7,
                             r_high=1.3 * lt.truth_outer_limit(curve, e_max / lt.HARTREE_CM))[0]
    spread = [abs(a - b) for a, b in zip(truth[0], finer)]
    return truth, spread


def families(case):
    out = {"polynomial": case.get("levels") or []}
    interpolated = case.get("interpolated")
    if interpolated:
        out["interpolated"] = interpolated.get("levels") or []
    return out


def judge_case(curve, kind, digits, case, js):
    truth, spread = truth_for(curve, case, js)
    rows = []
    for family, levels in families(case).items():
        low = None
        if family == "interpolated" and kind.startswith("fine-") and case["interpolated"].get("top_cm"):
            low = 0.8 * case["interpolated"]["top_cm"]
        verdict = lt.judge_levels(levels, truth[0], low)
        verdict["truth_spread"] = max([spread[lv["v"]] for lv in levels if lv["v"] < len(spread)] + [0.0])
        misses, worst = lt.judge_terms(levels, {j: truth[j] for j in js if j})
        verdict["term_misses"], verdict["worst_term"] = misses, worst
        if family == "interpolated":
            # The summaries against the truth (cm-1): what the row prints after "sums".
            de_cm = curve.de * lt.HARTREE_CM
            want = {"zero_point_energy_cm": truth[0][0], "fundamental_cm": truth[0][1] - truth[0][0],
                    "de_cm": de_cm, "d0_cm": de_cm - truth[0][0]}
            verdict["summaries"] = {key: case["interpolated"][key] - value for key, value in want.items()
                                    if case["interpolated"].get(key) is not None}
        rows.append((family, verdict))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("scratch")
    parser.add_argument("--repro")
    parser.add_argument("--curves")
    parser.add_argument("--grids")
    parser.add_argument("--jmax", type=int, default=30,
                        help="passed on to brevon (30 here, where the terms are judged; brevon's own default: auto)")
    args = parser.parse_args()
    curves = lt.curves()
    names = args.curves.split(",") if args.curves else list(curves)
    grids = args.grids.split(",") if args.grids else GRIDS
    js = tuple(j for j in (0, 1, 10, 30) if j <= args.jmax)
    extra = ("--jmax", str(args.jmax))
    print(f"{'curve':11} {'grid':11} {'digits':6} {'family':12} {'n':>3} {'tr':>3} {'worst tr':>9} "
          f"{'wrong':>24} {'loose':>18} {'<80% untr':>10} {'worst J':>8} {'truth':>7}")
    bad = 0
    started = time.time()
    for name in names:
        curve = curves[name]
        for kind in grids:
            for digits in DIGITS:
                try:
                    deck, case = lt.run_case(args.program, os.path.join(args.scratch, "run"), curve, kind, digits,
                                             extra)
                except RuntimeError as error:
                    print(f"{name:11} {kind:11} {digits:6} run failed: {error}")
                    bad += 1
                    continue
                for family, v in judge_case(curve, kind, digits, case, js):
                    wrong = " ".join(f"v{lv}:{e:+.3g}" for lv, e in v["wrongly_trusted"][:3])
                    loose = " ".join(f"v{lv}:{e:+.3g}" for lv, e in v["loose"][:3])
                    low = ",".join(str(x) for x in v["untrusted_low"][:6])
                    print(f"{name:11} {kind:11} {digits:6} {family:12} {v['count']:3} {v['trusted']:3} "
                          f"{v['worst_trusted']:9.4f} {wrong:>24} {loose:>18} {low:>10} {v['worst_term']:8.4f} "
                          f"{v['truth_spread']:7.1e}")
                    if v.get("summaries"):
                        print("    sums: " + " ".join(f"{k[:-3]} {e:+.4f}" for k, e in v["summaries"].items()))
                    if v["term_misses"]:
                        print("    terms beyond 0.02 cm-1: "
                              + " ".join(f"v{a}J{b}:{e:+.3g}" for a, b, e in v["term_misses"][:6]))
                    if v["wrongly_trusted"] or v["loose"] or v["untrusted_low"] or v["term_misses"]:
                        bad += 1
                        if args.repro:
                            os.makedirs(args.repro, exist_ok=True)
                            with open(os.path.join(args.repro, f"{name}-{kind}-{digits}.deck"), "w") as f:
                                f.write(deck)
    print(f"{bad} rows outside the rules; {time.time() - started:.0f} s")


if __name__ == "__main__":
    main()
