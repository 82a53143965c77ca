#!/usr/bin/env python3
"""brevon-scan's spectrum end to end.

usage: spectrum_test.py BREVON_SCAN SCRATCH

- A CO-like Morse scan with a linear dipole column: the fundamental's R(0)
  and the overtone's against a sinc-DVR solved here with numpy (A to 0.1 %),
  the intensity by its formula from the JSON's own Q, the same lines from a
  dipole in atomic units or in a --dipole file.
- ExoMol's files read by their column widths agree with the JSON's lines;
  the CSV has a row a line; a file that cannot be written is named, leaves
  nothing under its name, and gives exit status 1.
- --upper: the Franck-Condon rows of the low upper levels sum to 1.
- A homonuclear molecule has states and Q but no lines; the command line's
  refusals.
"""
import json
import math
import os
import shutil
import subprocess
import sys

import numpy as np

HARTREE_CM = 219474.63
U_IN_ME = 1822.888486
DEBYE_PER_AU = 2.541746473
A_COEFFICIENT = 64 * math.pi ** 4 / (3 * 6.62607015e-27) * 1e-36  # s-1 per cm-3 D-2
C2 = 1.438776877
MASS_C, MASS_O = 12.0, 15.99491461957
DE, A, RE = 0.40359, 1.23017, 2.132
MU0, MU1 = -0.0431, 1.24  # e a0, e a0 / bohr

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL", message)


def run(command, **options):
    return subprocess.run(command, capture_output=True, timeout=300, **options)


def morse(r):
    return DE * (1.0 - np.exp(-A * (r - RE))) ** 2


def dipole_au(r):
    return MU0 + MU1 * (r - RE)


def co_scan(path, dipole="debye", molecule="12C16O", third_column=True):
    heads = {"debye": "Dipole/D", "au": "mu (a.u.)"}
    with open(path, "w") as file:
        file.write(f"# molecule: {molecule}\n# r/bohr E/hartree" + (f" {heads[dipole]}\n" if third_column else "\n"))
        for k in range(373):
            r = 1.55 + 0.02 * k
            mu = dipole_au(r) * (DEBYE_PER_AU if dipole == "debye" else 1.0)
            file.write(f"{r!r} {-113.0 + morse(r)!r}" + (f" {mu!r}\n" if third_column else "\n"))


def dvr(j, mass_me, first=1.58, last=3.0, points=300):
    """Colbert-Miller sinc-DVR of the rotating Morse curve: energies (hartree), vectors, grid."""
    r = np.linspace(first, last, points)
    step = r[1] - r[0]
    index = np.arange(points)
    diff = index[:, None] - index[None, :]
    with np.errstate(divide="ignore"):
        t = np.where(diff == 0, math.pi ** 2 / 3.0, 2.0 * (-1.0) ** np.abs(diff) / np.where(diff == 0, 1, diff) ** 2)
    h = t / (2.0 * mass_me * step ** 2) + np.diag(morse(r) + j * (j + 1) / (2.0 * mass_me * r ** 2))
    energies, vectors = np.linalg.eigh(h)
    return energies, vectors, r


def line_of(lines, vu, ju, vl, jl):
    for line in lines:
        if (line["v_upper"], line["j_upper"], line["v_lower"], line["j_lower"]) == (vu, ju, vl, jl):
            return line
    return None


def scan_json(scan, scratch, *options):
    out = os.path.join(scratch, "out.json")
    result = run([scan, *options, "--json", out, scan_path_of(options, scratch)])
    return result, ([json.loads(line) for line in open(out)] if os.path.exists(out) else [])


def scan_path_of(options, scratch):
    return os.path.join(scratch, "co.txt")


def main():
    scan, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    co = os.path.join(scratch, "co.txt")
    co_scan(co)
    exomol = os.path.join(scratch, "co")
    csv = os.path.join(scratch, "co.csv")
    result = run([scan, "--vmax", "2", "--jmax", "4", "--json", os.path.join(scratch, "co.json"), "--exomol", exomol,
                  "--linelist", csv, co])
    check(result.returncode == 0, f"the CO-like scan: exit status {result.returncode}: {result.stderr!r}")
    line = json.loads(open(os.path.join(scratch, "co.json")).readline())
    transitions = line["transitions"]
    lines = transitions["lines"]
    check(transitions["dipole_unit"] == "debye", f"dipole unit {transitions['dipole_unit']}")
    # 3 levels at each J of 0..4: 4 pairs of J and J + 1, 9 lines each.
    check(len(lines) == 36, f"{len(lines)} lines, not 36")

    # The R(0) lines of the fundamental and the first overtone against the DVR.
    mass_me = MASS_C * MASS_O / (MASS_C + MASS_O) * U_IN_ME
    e0, c0, r = dvr(0, mass_me)
    e1, c1, _ = dvr(1, mass_me)
    q = transitions["partition_function"]
    for dv in (1, 2):
        nu = (e1[dv] - e0[0]) * HARTREE_CM
        m = abs(np.sum(c1[:, dv] * dipole_au(r) * c0[:, 0])) * DEBYE_PER_AU
        a = A_COEFFICIENT * nu ** 3 * m ** 2 / 3.0
        found = line_of(lines, dv, 1, 0, 0)
        check(found is not None, f"no R(0) line of {dv}-0")
        if found is None:
            continue
        check(abs(found["wavenumber_cm"] - nu) < 1e-3, f"{dv}-0 R(0) at {found['wavenumber_cm']}, DVR {nu}")
        check(abs(abs(found["transition_dipole_debye"]) - m) < 1e-3 * m,
              f"{dv}-0 R(0) dipole {found['transition_dipole_debye']}, DVR {m}")
        check(abs(found["einstein_a_s"] - a) < 1e-3 * a, f"{dv}-0 R(0) A {found['einstein_a_s']}, DVR {a}")
        s = 3 * found["einstein_a_s"] * math.exp(-C2 * found["lower_energy_cm"] / 296.0) * \
            (1 - math.exp(-C2 * found["wavenumber_cm"] / 296.0)) / (8 * math.pi * 29979245800.0 * found["wavenumber_cm"] ** 2 * q)
        check(abs(found["intensity_cm_per_molecule"] - s) < 1e-9 * s, f"{dv}-0 R(0) S {found['intensity_cm_per_molecule']}, {s}")
    check(line_of(lines, 1, 1, 0, 0)["lower_energy_cm"] == 0.0, "E'' of R(0) is not 0")

    # ExoMol's files by their column widths, against the JSON's lines.
    states = {}
    for row in open(exomol + ".states"):
        states[int(row[0:12])] = (float(row[13:25]), int(row[26:32]), int(row[33:40]), row[41], int(row[43:47]))
    check(len(states) == 15, f"{len(states)} states, not 15")
    check(all(g == 2 * j + 1 for _, g, j, _, _ in states.values()), "12C16O's g is not 2J + 1")
    trans = [(int(row[0:12]), int(row[13:25]), float(row[26:36]), float(row[37:52])) for row in open(exomol + ".trans")]
    check(len(trans) == len(lines), f"{len(trans)} transitions, {len(lines)} lines")
    for (upper, lower, a, nu), json_line in zip(trans, lines):
        eu, _, ju, _, vu = states[upper]
        el, _, jl, _, vl = states[lower]
        check((vu, ju, vl, jl) == (json_line["v_upper"], json_line["j_upper"], json_line["v_lower"], json_line["j_lower"]),
              f"transition {upper} {lower} is not the JSON's line")
        check(abs(eu - el - nu) < 2e-6 and abs(nu - json_line["wavenumber_cm"]) < 1e-6, f"transition {upper} {lower}: {nu}")
        check(abs(a - json_line["einstein_a_s"]) <= 5e-5 * json_line["einstein_a_s"], f"transition {upper} {lower}: A {a}")
    pf = [(float(row[0:8]), float(row[9:24])) for row in open(exomol + ".pf")]
    check(len(pf) == 5000 and pf[0][0] == 1.0 and pf[-1][0] == 5000.0, "the .pf's temperatures")
    check(abs(pf[295][1] - q) < 1e-4, f".pf Q(296) {pf[295][1]}, JSON {q}")
    rows = open(csv).read().splitlines()
    check(len(rows) == 1 + len(lines) and rows[0].startswith("v_upper,j_upper,"), "the CSV's rows")
    check(not any(name.endswith(".partial") for name in os.listdir(scratch)), "a .partial file is left")

    # A file that cannot be written: named, nothing under its name, status 1.
    result = run([scan, "--vmax", "1", "--jmax", "2", "--exomol", os.path.join(scratch, "missing", "co"), co])
    check(result.returncode == 1 and b"--exomol: cannot create" in result.stderr,
          f"an unwritable --exomol: status {result.returncode}, {result.stderr!r}")
    check(not os.path.exists(os.path.join(scratch, "missing")), "an unwritable --exomol left something")

    # The dipole in atomic units (by its head) and from a file of its own: the same lines.
    co_scan(co, dipole="au")
    result = run([scan, "--vmax", "2", "--jmax", "4", "--json", os.path.join(scratch, "au.json"), co])
    au = json.loads(open(os.path.join(scratch, "au.json")).readline())["transitions"]
    check(au["dipole_unit"] == "au", "the head mu (a.u.) is not read")
    dipole_file = os.path.join(scratch, "mu.txt")
    with open(dipole_file, "w") as file:
        for k in range(60):
            rr = 1.4 + 0.05 * k
            file.write(f"{rr!r} {dipole_au(rr)!r}\n")
    co_scan(co, third_column=False)
    result = run([scan, "--vmax", "2", "--jmax", "4", "--dipole", dipole_file, "--dipole-unit", "au", "--json",
                  os.path.join(scratch, "file.json"), co])
    from_file = json.loads(open(os.path.join(scratch, "file.json")).readline())["transitions"]
    for other, name in ((au, "a.u. column"), (from_file, "--dipole file")):
        for mine, theirs in zip(lines, other["lines"]):
            if abs(mine["transition_dipole_debye"] - theirs["transition_dipole_debye"]) > 1e-7 * abs(mine["transition_dipole_debye"]) + 1e-12:
                check(False, f"{name}: {theirs} against {mine}")
                break

    # A third column whose head names no dipole is not read as one, and said so; --dipole-unit reads it.
    co_scan(co)
    with open(co) as file:
        unlabelled = file.read().replace("Dipole/D", "sigma")
    with open(co, "w") as file:
        file.write(unlabelled)
    result = run([scan, "--vmax", "1", "--jmax", "1", "--json", os.path.join(scratch, "plain.json"), co])
    plain = json.loads(open(os.path.join(scratch, "plain.json")).readline())
    check(plain["transitions"] is None and any("not read as a dipole" in w for w in plain["warnings"]),
          "an unlabelled third column was read as a dipole, or silently left")
    result = run([scan, "--vmax", "1", "--jmax", "1", "--dipole-unit", "au", "--json",
                  os.path.join(scratch, "plain.json"), co])
    plain = json.loads(open(os.path.join(scratch, "plain.json")).readline())
    check(plain["transitions"] is not None and len(plain["transitions"]["lines"]) == 4,
          "--dipole-unit does not read the third column")

    # A third column with no head at all is the dipole in debye, with a note.
    with open(co, "w") as file:
        file.write("# molecule: 12C16O\n" + "".join(line for line in unlabelled.splitlines(True)
                                                    if not line.startswith("#")))
    result = run([scan, "--vmax", "1", "--jmax", "1", "--json", os.path.join(scratch, "bare.json"), co])
    bare = json.loads(open(os.path.join(scratch, "bare.json")).readline())
    check(bare["transitions"] is not None and bare["transitions"]["dipole_unit"] == "debye"
          and any("no head, is read as the dipole" in w for w in bare["warnings"]),
          "a third column without a head is not read as the dipole in debye, or not said so")
    if bare["transitions"] is not None:
        for mine, theirs in zip(lines, bare["transitions"]["lines"]):
            if (mine["v_upper"], mine["j_upper"]) == (theirs["v_upper"], theirs["j_upper"]) and \
               abs(mine["transition_dipole_debye"] - theirs["transition_dipole_debye"]) > 1e-7 * abs(mine["transition_dipole_debye"]) + 1e-12:
                check(False, f"headless column: {theirs} against {mine}")
                break

    # Two curves: the low upper levels' rows of factors sum to 1.
    upper = os.path.join(scratch, "upper.txt")
    with open(upper, "w") as file:
        for k in range(350):
            rr = 1.6 + 0.02 * k
            file.write(f"{rr!r} {-112.7 + 0.25 * (1 - math.exp(-1.1 * (rr - 2.3))) ** 2!r}\n")
    result = run([scan, "--jmax", "0", "--upper", upper, "--te", "50000", "--json", os.path.join(scratch, "fc.json"), co])
    bands = json.loads(open(os.path.join(scratch, "fc.json")).readline())["franck_condon"]
    check(bands["te_cm"] == 50000.0, "--te is not the term difference")
    for v in range(5):
        check(abs(sum(bands["factors"][v]) - 1.0) < 1e-6, f"row {v} of the factors sums to {sum(bands['factors'][v])}")
    check("einstein_a_s" not in bands, "band A without a transition dipole")

    # A homonuclear molecule: states and Q, no lines.
    n2 = os.path.join(scratch, "n2.txt")
    co_scan(n2, molecule="14N2")
    result = run([scan, "--vmax", "1", "--jmax", "3", "--json", os.path.join(scratch, "n2.json"), n2])
    n2_line = json.loads(open(os.path.join(scratch, "n2.json")).readline())
    check(n2_line["transitions"]["lines"] == [] and n2_line["transitions"]["partition_function"] > 0,
          "14N2 has lines or no Q")
    check(any("homonuclear" in w for w in n2_line["warnings"]), "14N2's missing lines are not said")

    # Refusals of the command line.
    for arguments in (["--exomol", "x", co, co], ["--te", "1", co], ["--transition-dipole", dipole_file, co],
                      ["--abundance", "2", co], ["--dipole-unit", "coulomb", co]):
        result = run([scan, *arguments])
        check(result.returncode == 2, f"{arguments}: exit status {result.returncode}")

    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("spectrum end to end: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
