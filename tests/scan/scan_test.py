#!/usr/bin/env python3
"""brevon-scan end to end.

usage: scan_test.py BREVON_SCAN BREVON_DECK BREVON SCRATCH [--data DIR] [--untimed]

- Its window case is, byte for byte, the case line `brevon --json` writes for
  the deck brevon-deck makes of the same window, and its curve the
  `interpolated` object of brevon-deck's whole-scan case given the masses.
- On exact Morse curves of 237 and 20,000 points its trusted levels are the
  closed form's to 0.01 cm-1, and the 20,000 points take under a second
  (the time is printed; --untimed, for the sanitizers' build, does not judge it).
- The band's strengths follow the temperature given.
- The default window, the molecule from the file, the command line, the
  exit statuses and a failed scan among good ones.
"""
import json
import math
import os
import shutil
import subprocess
import sys
import time

HARTREE_CM = 219474.6313632
U_IN_ME = 1822.888486209
ANGSTROM_PER_BOHR = 0.529177210903
MASS_H, MASS_CL35 = 1.00782503223, 34.968852682  # u, the complete table's 1H and 35Cl

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL", message)


def run(command, **options):
    return subprocess.run(command, capture_output=True, timeout=300, **options)


def json_lines(path):
    with open(path) as file:
        return [json.loads(line) for line in file]


def morse_text(count, first, last, header="# molecule: 1H35Cl\n# r (bohr)   E (hartree)\n", per_hartree=1.0):
    """An exact Morse curve: De 38000 cm-1, a 1 /bohr, re 1.7 bohr, energies above the minimum in hartree
    (or in the unit of `per_hartree` of them)."""
    lines = [header]
    for k in range(count):
        r = first + (last - first) * k / (count - 1)
        lines.append(f"{r!r} {38000.0 / HARTREE_CM * per_hartree * (1.0 - math.exp(-(r - 1.7))) ** 2!r}\n")
    return "".join(lines)


def morse_level_cm(v):
    """The closed form: G(v) = we (v + 1/2) - wexe (v + 1/2)^2, above the minimum."""
    mu = MASS_H * MASS_CL35 / (MASS_H + MASS_CL35) * U_IN_ME
    we = math.sqrt(2.0 * 38000.0 / HARTREE_CM / mu) * HARTREE_CM
    wexe = we * we / (4.0 * 38000.0)
    return we * (v + 0.5) - wexe * (v + 0.5) ** 2


def check_same_as_brevon_deck_and_brevon(scan, deck, brevon, scratch, path, scan_options, deck_options, masses):
    """The fit is brevon --json's line of brevon-deck's window deck; the curve brevon-deck's whole scan's."""
    name = os.path.basename(path)
    out = os.path.join(scratch, name + ".json")
    ran = run([scan, *scan_options, "--json", out, path])
    check(ran.returncode == 0, f"{name}: brevon-scan status {ran.returncode}: {ran.stderr!r}")
    line = open(out).readline()
    made = run([deck, *deck_options, "--whole-scan", path])
    check(made.returncode == 0, f"{name}: brevon-deck {made.stderr!r}")
    work = os.path.join(scratch, name + "-brevon")
    os.makedirs(work, exist_ok=True)
    fitted = run([brevon, "--json", "cases.json", "--masses", "2:" + masses], input=made.stdout, cwd=work)
    window, whole = open(os.path.join(work, "cases.json")).read().splitlines()[:2]
    check(fitted.returncode == 0, f"{name}: brevon {fitted.stderr!r}")
    check(line.startswith('{"scan":') and '"fit":' + window + ',"curve":' in line,
          f"{name}: the fit object is not brevon --json's case line of the window")
    ours = json.loads(line)
    check(ours["curve"] == json.loads(whole)["interpolated"],
          f"{name}: the curve differs from the interpolated levels of brevon-deck's whole scan")
    check(ours["recommended"] == json.loads(window)["recommended"], f"{name}: recommended is not the window's")
    return ours


def main():
    scan, deck, brevon, scratch = (os.path.abspath(argument) for argument in sys.argv[1:5])
    data = sys.argv[sys.argv.index("--data") + 1] if "--data" in sys.argv else None
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    def write(name, text):
        path = os.path.join(scratch, name)
        with open(path, "w") as file:
            file.write(text)
        return path

    # The same numbers as brevon-deck and brevon give, through the other door (whose whole scan holds 200
    # points at most).
    morse160 = write("morse160.txt", morse_text(160, 0.7, 12.0, "# molecule: 1H35Cl\n# r (bohr)   E (cm-1)\n",
                                                HARTREE_CM))
    check_same_as_brevon_deck_and_brevon(
        scan, deck, brevon, scratch, morse160, [], ["--molecule", "1H35Cl", "--window", "8000"],
        f"{MASS_H!r},{MASS_CL35!r}")
    if data:
        co = os.path.join(data, "co-ccsdt.txt")
        check_same_as_brevon_deck_and_brevon(
            scan, deck, brevon, scratch, co, ["--molecule", "CO", "--r-unit", "angstrom", "--e-unit", "cm-1"],
            ["--molecule", "CO", "--r-unit", "angstrom", "--e-unit", "cm-1", "--window", "8000"],
            "12.0,15.99491461957")

    # 237 points run whole, and the levels are the closed form's.
    morse237 = write("morse237.txt", morse_text(237, 0.7, 12.0))
    out = os.path.join(scratch, "morse237.json")
    run([scan, "--json", out, morse237])
    ours = json_lines(out)[0]
    check(ours["scan"]["npts"] == 237 and ours["scan"]["molecule"] == "1H35Cl", f"237 points: {ours['scan']}")
    check(ours["fit"]["npts"] <= 200, "the window holds more than 200 points")
    check("(window 8000 cm-1)" in ours["fit"]["title"], f"the title of a scan in hartree: {ours['fit']['title']}")
    # 20,000 points, timed.
    morse20k = write("morse20k.txt", morse_text(20000, 0.7, 12.0))
    out = os.path.join(scratch, "morse20k.json")
    start = time.monotonic()
    ran = run([scan, "--json", out, morse20k])
    seconds = time.monotonic() - start
    print(f"20,000 points: {seconds:.2f} s")
    check(ran.returncode == 0 and (seconds < 1.0 or "--untimed" in sys.argv),
          f"20,000 points: status {ran.returncode} in {seconds:.2f} s")
    for result in (ours, json_lines(out)[0]):
        levels = result["curve"]["levels"]
        trusted = [level for level in levels if level["trusted"]]
        check(len(trusted) >= 20, f"{result['scan']['npts']} points: {len(trusted)} trusted levels")
        for level in trusted:
            truth = morse_level_cm(level["v"])
            check(abs(level["energy_cm"] - truth) < 0.01,
                  f"{result['scan']['npts']} points: v = {level['v']} at {level['energy_cm']}, closed form {truth}")
    thinned = json_lines(out)[0]
    check(thinned["fit"]["npts"] <= 200 and thinned["fit"]["npts"] > 150 and
          any("every 9th" in w for w in thinned["warnings"]), f"the dense window: {thinned['fit']['npts']} points")
    # The page of 20,000 points draws every 10th, with a note, and stays small.
    page = os.path.join(scratch, "morse20k.html")
    run([scan, "--html", page, morse20k])
    html = open(page).read()
    check("Every 10th of the 20000 points is drawn" in html and len(html) < 1_000_000,
          f"the page of 20,000 points: {len(html)} bytes")
    # A window given is thinned as the default one, not refused.
    out = os.path.join(scratch, "morse20k-window.json")
    ran = run([scan, "--window", "12000", "--json", out, morse20k])
    given = json_lines(out)[0]
    check(ran.returncode == 0 and 150 < given["fit"]["npts"] <= 200 and "(window 12000 cm-1)" in given["fit"]["title"]
          and any("up to 12000 cm-1 above the lowest point, holds" in w for w in given["warnings"]),
          f"--window 12000 on 20,000 points: {ran.returncode} {ran.stderr!r}")
    mu = MASS_H * MASS_CL35 / (MASS_H + MASS_CL35) * U_IN_ME
    omega_e = math.sqrt(2.0 * 38000.0 / HARTREE_CM / mu) * HARTREE_CM
    for result in (ours, thinned):
        recommended = result["recommended"]
        check(abs(recommended["omega_e_cm"]["value"] - omega_e) < 0.001
              and abs(recommended["omega_e_x_e_cm"]["value"] - omega_e ** 2 / (4.0 * 38000.0)) < 0.001,
              f"{result['fit']['npts']} points of the window: omega_e {recommended['omega_e_cm']}, closed form {omega_e}")

    # The band's strengths at the temperature given: (J + 1) exp(-(E(0, J) - E(0, 0)) / kT) for R(J),
    # scaled to the strongest line, from the rotational terms of the line itself.
    out = os.path.join(scratch, "cold.json")
    run([scan, "--temperature", "77", "--json", out, morse237])
    cold = json_lines(out)[0]["curve"]
    terms = cold["levels"][0]["rotational_terms_cm"]
    band = cold["band"]
    kt = 0.6950348 * 77.0
    weights = [(j + 1) * math.exp(-(terms[j] - terms[0]) / kt) for j in range(len(band["r_branch_strengths"]))]
    weights += [j * math.exp(-(terms[j] - terms[0]) / kt) for j in range(1, len(band["p_branch_strengths"]) + 1)]
    strongest = max(weights)
    expected = [w / strongest for w in weights]
    got = band["r_branch_strengths"] + band["p_branch_strengths"]
    check(all(abs(a - b) < 1e-12 for a, b in zip(got, expected)), "the band's strengths at 77 K")

    # A coarse scan: the default window widened to 9 points; units and the molecule from its header.
    coarse = write("coarse.txt", "# molecule = HCl\n# r (angstrom)  E (cm-1)\n" + "".join(
        f"{r * ANGSTROM_PER_BOHR:.6f};{38000.0 * (1.0 - math.exp(-(r - 1.7))) ** 2:.4f}\n".replace(".", ",")
        for r in [0.9 + 0.25 * k for k in range(30)]))
    out = os.path.join(scratch, "coarse.json")
    ran = run([scan, "--json", out, coarse])
    result = json_lines(out)[0]
    check(ran.returncode == 0 and result["scan"]["r_unit"] == "angstrom" and result["scan"]["e_unit"] == "cm-1"
          and result["scan"]["molecule"] == "1H35Cl", f"the coarse scan's header: {result['scan']}")
    check(result["fit"]["npts"] == 9 and any("widened to 9" in w for w in result["warnings"]),
          f"the coarse window: {result['fit']['npts']} points")

    # --asymptote in the scan's own unit (cm-1 here): the tail's limit given, De the depth to it.
    out = os.path.join(scratch, "asymptote.json")
    ran = run([scan, "--asymptote", "38000", "--json", out, coarse])
    curve = json_lines(out)[0]["curve"]
    check(ran.returncode == 0 and curve["extrapolation"]["asymptote_source"] == "given"
          and abs(curve["extrapolation"]["asymptote_hartree"] - 38000.0 / 219474.6313632) < 1e-9
          and abs(curve["de_cm"] - 38000.0) < 1.0 and curve["de_uncertainty_cm"] == 0.0,
          f"--asymptote 38000 (cm-1): {curve['extrapolation']}, De {curve['de_cm']}")

    # GNU-style command line, standard input, --jobs: the same bytes; a failed scan among good ones.
    outs = []
    for jobs in ("1", "8"):
        out = os.path.join(scratch, f"jobs{jobs}.json")
        with open(morse237) as stdin:
            # Five scans: with one thread, a batch of four and one of one.
            page = os.path.join(scratch, f"jobs{jobs}.html")
            ran = run([scan, "--json", out, "-", "--jobs", jobs, "--html", page, "--", coarse,
                       os.path.join(scratch, "absent.txt"), morse237, morse160], stdin=stdin)
        outs.append((ran.stdout, open(out).read(), open(page).read()))
        html = outs[-1][2]
        check(html.count('<section class="case scan" id="scan-') == 4 and html.rstrip().endswith("</html>")
              and "absent.txt: cannot open" in html, f"--jobs {jobs}: the page's sections")
        lines = json_lines(out)
        check(ran.returncode == 1 and len(lines) == 5 and lines[0]["scan"]["file"] == "-"
              and lines[3]["scan"]["file"] == morse160 and lines[-1]["run"]["scans_analysed"] == 4 and lines[-1]["run"]["failed"][0]["file"].endswith("absent.txt")
              and b"absent.txt: cannot open" in ran.stderr, f"--jobs {jobs}: status {ran.returncode}, {ran.stderr!r}")
    check(outs[0] == outs[1], "--jobs 1 and 8 write different bytes")

    # No molecule: no constants, a warning; --masses gives them.
    bare = write("bare.txt", morse_text(237, 0.7, 12.0, header=""))
    out = os.path.join(scratch, "bare.json")
    ran = run([scan, "--json", out, bare])
    result = json_lines(out)[0]
    check(ran.returncode == 0 and result["curve"] is None and result["recommended"] is None
          and any("--masses" in w for w in result["warnings"]), "a scan without a molecule")
    ran = run([scan, "--masses", f"{MASS_H!r},{MASS_CL35!r}", "--json", out, bare])
    result = json_lines(out)[0]
    check(result["curve"]["levels"][0]["energy_cm"] == ours["curve"]["levels"][0]["energy_cm"],
          "--masses gives the molecule's levels")

    # Refusals: status 2 with one line, nothing written.
    for arguments in (["--bogus", bare], [], ["--molecule", "HCl", "--masses", "1,2", bare], ["--jobs", "0", bare],
                      ["--window"], ["--json", "same", "--html", "same", bare], ["--molecule", "HCl", "--molecule", "HF", bare]):
        ran = run([scan, *arguments])
        check(ran.returncode == 2 and ran.stdout == b"" and ran.stderr.count(b"\n") == 1
              and ran.stderr.startswith(b"brevon-scan: "), f"{arguments}: {ran.returncode} {ran.stderr!r}")
    # An output naming a scan would cut it before it is read: refused, the scan kept.
    before = open(bare).read()
    ran = run([scan, "--html", bare, bare])
    check(ran.returncode == 2 and open(bare).read() == before, f"--html naming the scan: {ran.returncode}")
    # A summary that cannot be written is a failure.
    with open("/dev/full", "w") as full:
        ran = subprocess.run([scan, bare], stdout=full, stderr=subprocess.PIPE, timeout=60)
    check(ran.returncode == 1 and b"summary on standard output was lost" in ran.stderr, f"/dev/full: {ran.stderr!r}")
    # A file naming another molecule than --molecule is refused, on its line.
    ran = run([scan, "--molecule", "HF", coarse])
    check(ran.returncode == 1 and b"coarse.txt:1: the file names the molecule 1H35Cl" in ran.stderr, f"{ran.stderr!r}")

    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
