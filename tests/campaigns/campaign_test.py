#!/usr/bin/env python3
"""The README's GNU parallel recipe for a campaign of scans, run as written.

usage: campaign_test.py BREVON BREVON_DECK README SCRATCH_DIR

Writes a few scan files (Morse curves of a CO-like molecule, one with too
few points for brevon-deck, and names with a blank, a quote and a command
substitution in them), runs the README's one-machine `parallel` line on them
in SCRATCH_DIR/parallel with both programs first on PATH, and checks that
every file of every run folder has the bytes of the same steps run one
after the other here without GNU parallel, that nothing else was created
(a name's command substitution must not run), and that `parallel` ends with
the number of failed jobs and logs each job's exit status.
"""
import math
import os
import shutil
import subprocess
import sys

# The README line of the recipe: the first indented line that starts so.
RECIPE_START = "    parallel --joblog campaign.log "

# Base names of the scans; "short" has too few points for brevon-deck.
GOOD_SCANS = ["co-1", "co 2", "co-'3'", "co-$(touch injected)"]
SHORT_SCAN = "short"


def morse_scan(shift: float, points: int) -> str:
    """A scan as a quantum chemistry program might write it: a header, bohr and hartree."""
    lines = ["# r/bohr  E/hartree"]
    for i in range(points):
        r = 1.85 + 0.025 * i
        lines.append(f"{r:.3f}  {0.4127 * (1 - math.exp(-1.22 * (r - 2.132 - shift))) ** 2 - 112.79:.12f}")
    return "\n".join(lines) + "\n"


def recipe(readme: str) -> str:
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith(RECIPE_START):
                return line.strip()
    sys.exit(f"campaign_test: no line starting {RECIPE_START.strip()!r} in {readme}")


def sequential(brevon: str, brevon_deck: str, scans: list[str], work: str) -> dict[str, int]:
    """The recipe's steps for each scan, one after the other; the exit status of each."""
    statuses = {}
    for scan in scans:
        folder = os.path.join(work, "runs", os.path.splitext(os.path.basename(scan))[0])
        os.makedirs(folder)
        with open(os.path.join(folder, "deck"), "wb") as deck:
            made = subprocess.run([brevon_deck, "--molecule", "12C16O", scan], stdout=deck, stderr=subprocess.DEVNULL,
                                  cwd=folder)
        if made.returncode != 0:
            statuses[scan] = made.returncode
            continue
        with open(os.path.join(folder, "deck"), "rb") as deck, open(os.path.join(folder, "report"), "wb") as report:
            statuses[scan] = subprocess.run([brevon, "--json", "run.json", "--html", "page.html"], stdin=deck,
                                            stdout=report, stderr=subprocess.DEVNULL, cwd=folder).returncode
    return statuses


def files_under(top: str) -> dict[str, bytes]:
    found = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, top)] = f.read()
    return found


def logged_statuses(log_path: str) -> dict[str, int]:
    """The exit status of each job in a --joblog file, by the scan its command names."""
    statuses = {}
    with open(log_path, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            fields = dict(zip(header, line.rstrip("\n").split("\t", len(header) - 1)))
            statuses[fields["Command"]] = int(fields["Exitval"])
    return statuses


def main() -> int:
    brevon, brevon_deck, readme, scratch = (os.path.abspath(a) for a in sys.argv[1:5])
    shutil.rmtree(scratch, ignore_errors=True)
    scans_dir = os.path.join(scratch, "scans")
    os.makedirs(scans_dir)
    scans = []
    for k, name in enumerate(GOOD_SCANS + [SHORT_SCAN]):
        path = os.path.join(scans_dir, name + ".txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(morse_scan(0.01 * k, 2 if name == SHORT_SCAN else 24))
        scans.append(path)

    problems = []
    reference_dir, parallel_dir = os.path.join(scratch, "sequential"), os.path.join(scratch, "parallel")
    expected_statuses = sequential(brevon, brevon_deck, scans, reference_dir)
    if sorted(expected_statuses.values()) != [0] * len(GOOD_SCANS) + [1]:
        problems.append(f"the sequential runs ended with {expected_statuses}, expected 0 for each good scan "
                        "and 1 for the short one")

    # The recipe's "$PWD"/scans/*.txt: the scans as seen from the campaign's folder.
    os.makedirs(parallel_dir)
    os.symlink(scans_dir, os.path.join(parallel_dir, "scans"))
    path = os.pathsep.join([os.path.dirname(brevon), os.path.dirname(brevon_deck), os.environ.get("PATH", "")])
    ran = subprocess.run(["bash", "-c", recipe(readme)], cwd=parallel_dir, env=dict(os.environ, PATH=path),
                         capture_output=True, text=True, timeout=120)
    if ran.returncode != 1:
        problems.append(f"parallel ended with status {ran.returncode}, expected 1 (one failed job): {ran.stderr}")

    expected = files_under(os.path.join(reference_dir, "runs"))
    actual = files_under(os.path.join(parallel_dir, "runs"))
    for name in sorted(expected.keys() | actual.keys()):
        if name not in actual:
            problems.append(f"runs/{name} is missing")
        elif name not in expected:
            problems.append(f"runs/{name} was not expected")
        elif actual[name] != expected[name]:
            problems.append(f"runs/{name} differs from the sequential run's")
    if not any(name.endswith("page.html") for name in expected) or len(expected) < 5 * len(GOOD_SCANS):
        problems.append(f"the sequential runs wrote only {sorted(expected)}")
    stray = sorted(set(os.listdir(parallel_dir)) - {"scans", "runs", "campaign.log"})
    if stray or os.path.exists(os.path.join(parallel_dir, "runs", "injected")):
        problems.append(f"the recipe created more than the run folders: {stray}")

    logged = logged_statuses(os.path.join(parallel_dir, "campaign.log"))
    if sorted(logged.values()) != sorted(expected_statuses.values()):
        problems.append(f"campaign.log has the exit statuses {sorted(logged.values())}, expected "
                        f"{sorted(expected_statuses.values())}")

    for problem in problems:
        print("campaign: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
