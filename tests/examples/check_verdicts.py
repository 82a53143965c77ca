#!/usr/bin/env python3
"""The verdicts of --json on the example decks and on the published curves.

usage: check_verdicts.py PROGRAM SCRATCH_DIR

1. co.deck at Norder 4 (its points, a degree too low): the residuals run in
   waves and omega_e's convergence warning gives the range over Norder 4 to
   13; the recommended omega_e is that of a degree that fits, within 0.01
   cm-1 of the deck's own Norder 7 value.
2. The CO and HF examples as they are, fit to their noise: no waves, and
   their recommended values' uncertainties stay near the standard errors
   (from half to three times; the chosen degree may not be the deck's) and
   cover the report's values within them.
3. The whole published curves, as brevon-deck makes them with its defaults
   (Norder 8): the exact H2 curve (h2-whole.deck, 82 points, 0.1 to 20
   bohr), which no polynomial of the scan follows, trusts no level although
   the window holds v = 0 to 11, gives no zero-point energy, fundamental or
   B0, and no recommended value; the CO curve (co-whole.deck, 0.95 to
   1.35 angstrom) keeps v = 0 and 1 and its recommended omega_e and
   omega_e x_e cover the narrow window's (co.deck).
4. The H2 curve's points from 0.8 to 3.0 bohr at Norder 10: residuals of up
   to 1.5 cm-1 that change sign too often for the statistics of sign and
   succession (points 0.01 bohr apart at the minimum, 0.1 bohr on the
   walls), but that Norder 13 brings down to 0.013 cm-1: the waves warning
   says so; v = 0 is not trusted (the window holds it to 0.36 cm-1 only);
   the recommended omega_e covers the narrow window's (h2.deck's
   recommended value).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL " + message)


def case_line(program, deck: bytes, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    json_path = os.path.join(scratch, "run.json")
    result = subprocess.run([program, "--json", json_path], input=deck, capture_output=True, cwd=scratch,
                            timeout=60)
    if result.returncode != 0:
        fail(f"{scratch}: exit status {result.returncode}")
        return None
    with open(json_path, encoding="utf-8") as f:
        return json.loads(f.readline())


def example(name):
    with open(os.path.join(REPO, "examples", name), "rb") as f:
        return f.read()


def with_norder(deck: bytes, norder: int) -> bytes:
    lines = deck.split(b"\n")
    fields = lines[2].split()
    fields[1] = str(norder).encode()
    lines[2] = b" ".join(fields)
    return b"\n".join(lines)


def has(line, text):
    return any(text in w for w in line["warnings"])


def check_co_at_norder_4(program, scratch):
    line = case_line(program, with_norder(example("co.deck"), 4), scratch)
    own = case_line(program, example("co.deck"), scratch + "-7")
    if line is None or own is None:
        return
    if not has(line, "omega_e is 2178.11 cm-1 at Norder 4 and covers 2172.78 to 2178.11 cm-1 over Norder 4 to 13"):
        fail(f"co.deck at Norder 4: no convergence warning over every degree: {line['warnings']}")
    if not has(line, "The residuals of Norder 4 run in waves"):
        fail(f"co.deck at Norder 4: no warning of the residuals' waves: {line['warnings']}")
    recommended = line["recommended"]["omega_e_cm"]
    if recommended["value"] is None or 4 in recommended["degrees"] or abs(
            recommended["value"] - own["constants"]["omega_e_cm"]["value"]) > 0.01:
        fail(f"co.deck at Norder 4: recommended omega_e {recommended}")


def check_examples_fit_to_their_noise(program, scratch):
    for name in ["co.deck", "hf.deck"]:
        line = case_line(program, example(name), os.path.join(scratch, name))
        if line is None:
            continue
        if any("run in waves" in w for w in line["warnings"]):
            fail(f"{name}: residuals said to run in waves: {line['warnings']}")
        for key in ["omega_e_cm", "omega_e_x_e_cm", "re_angstrom"]:
            recommended, constant = line["recommended"][key], line["constants"][key]
            error = constant["standard_error"]
            if recommended["value"] is None or not 0.5 * error <= recommended["uncertainty"] <= 3 * error:
                fail(f"{name}: recommended {key} {recommended}, the report's {constant}")
            elif abs(recommended["value"] - constant["value"]) > recommended["uncertainty"] + error:
                fail(f"{name}: recommended {key} {recommended} does not cover the report's {constant}")


def check_whole_h2_curve(program, scratch):
    line = case_line(program, example("h2-whole.deck"), scratch)
    if line is None:
        return
    if line["norder"] != 8 or len(line["levels"]) < 12:
        fail(f"whole H2 curve: Norder {line['norder']}, {len(line['levels'])} levels")
    trusted = [level["v"] for level in line["levels"] if level["trusted"]]
    if trusted:
        fail(f"whole H2 curve: levels {trusted} trusted")
    if any(level["edge_error_cm"] >= 0.01 for level in line["levels"][:12]):
        fail("whole H2 curve: the window no longer holds v = 0 to 11")
    for key in ["zero_point_energy_cm", "fundamental_cm", "b0_cm"]:
        if line[key] is not None:
            fail(f"whole H2 curve: {key} is {line[key]}")
    if not has(line, "The fitted polynomial misses the points where v = 0 to"):
        fail(f"whole H2 curve: no warning that the fit misses the levels' points: {line['warnings']}")
    if not has(line, "The residuals of Norder 8 run in waves"):
        fail(f"whole H2 curve: no warning of the residuals' waves: {line['warnings']}")
    if any(entry["value"] is not None for entry in line["recommended"].values()):
        fail(f"whole H2 curve: recommended {line['recommended']}")


def check_whole_co_curve(program, scratch):
    line = case_line(program, example("co-whole.deck"), scratch)
    narrow = case_line(program, example("co.deck"), scratch + "-narrow")
    if line is None or narrow is None:
        return
    trusted = [level["v"] for level in line["levels"] if level["trusted"]]
    if trusted != [0, 1] or line["fundamental_cm"] is None:
        fail(f"whole CO curve at Norder {line['norder']}: trusted levels {trusted}")
    for key in ["omega_e_cm", "omega_e_x_e_cm"]:
        recommended, window = line["recommended"][key], narrow["constants"][key]["value"]
        if recommended["value"] is None or abs(recommended["value"] - window) > recommended["uncertainty"]:
            fail(f"whole CO curve: recommended {key} {recommended} does not cover the narrow window's {window}")


def window_of(deck: bytes, low: float, high: float, norder: int) -> bytes:
    """The deck's case on the points from low to high bohr, at the degree."""
    lines = deck.decode().splitlines()
    points = [p for p in lines[4:-1] if low <= float(p.split()[0]) <= high]
    return ("\n".join(lines[:2] + [f"{len(points)} {norder} 0 0", lines[3]] + points + [lines[-1]]) + "\n").encode()


def check_h2_window_waves(program, scratch):
    line = case_line(program, window_of(example("h2-whole.deck"), 0.8, 3.0, 10), scratch)
    narrow = case_line(program, example("h2.deck"), scratch + "-narrow")
    if line is None or narrow is None:
        return
    if line["npts"] != 35 or not has(line, "The residuals of Norder 10 run in waves of up to 1.5 cm-1") or not has(
            line, "Norder 13 leaves a scatter of 0.013 cm-1"):
        fail(f"H2 from 0.8 to 3.0 bohr: {line['npts']} points, no waves warning: {line['warnings']}")
    if line["levels"] and line["levels"][0]["trusted"]:
        fail("H2 from 0.8 to 3.0 bohr: v = 0 trusted")
    recommended, window = line["recommended"]["omega_e_cm"], narrow["recommended"]["omega_e_cm"]["value"]
    if recommended["value"] is None or abs(recommended["value"] - window) > recommended["uncertainty"]:
        fail(f"H2 from 0.8 to 3.0 bohr: recommended omega_e {recommended} does not cover h2.deck's {window}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("scratch")
    args = parser.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    check_co_at_norder_4(args.program, os.path.join(args.scratch, "co-4"))
    check_examples_fit_to_their_noise(args.program, os.path.join(args.scratch, "examples"))
    check_whole_h2_curve(args.program, os.path.join(args.scratch, "h2-whole"))
    check_whole_co_curve(args.program, os.path.join(args.scratch, "co-whole"))
    check_h2_window_waves(args.program, os.path.join(args.scratch, "h2-window"))
    if FAILURES:
        return 1
    print("verdicts of the examples and the published curves: as documented")
    return 0


if __name__ == "__main__":
    sys.exit(main())
