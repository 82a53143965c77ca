#!/usr/bin/env python3
"""The speed figures the team compares, measured the shared way (../shared/bench/README.md).

usage: shared_measure.py --brevon PROGRAM [--shared DIR] [--workdir DIR] [--turns N] [--scaling-turns M]

Every figure is wall time of whole processes on a memory file system, the commands of one comparison
run in turns (A B A B ...) after one warm-up each, standard output to /dev/null, the median of each
command's runs (user and system times are the medians of the same runs):

- the plain run of the shared bench deck (10,000 cases) against the I/O floor of the shared
  io_floor_file.c (one write(2) per report line, numerov.inp rewritten once per case) given that run's
  own report and numerov.inp;
- the plain run of 1,000 cases against the numpy script a user would write (numpy_peer.py, Debian's
  python3);
- --json, and --json --html, on one thread (--jobs 1), 1,000 cases: milliseconds per case;
- an I2-like curve of 155 points up to dissociation (115 levels under its points) with --json
  on one thread, its rotational terms to J = 30 and to J = 100;
- the thread scaling: 10,000 cases with --json --html on 1 thread, on 8 and on every processor,
  each against the plain run.

The load average of the machine is printed before and after: the figures of a shared machine move
with it.
"""
import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command: list[str], stdin_path: str | None, cwd: str) -> tuple[float, float, float]:
    """Wall, user and system seconds of one run, standard output to /dev/null."""
    with open(stdin_path or os.devnull, "rb") as given, open(os.devnull, "wb") as discarded:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=given, stdout=discarded, cwd=cwd)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"shared_measure: {' '.join(command)} ended with status {status}")
    return wall, usage.ru_utime, usage.ru_stime


class Median:
    def __init__(self, runs: list[tuple[float, float, float]]):
        self.wall = statistics.median(r[0] for r in runs)
        self.user = statistics.median(r[1] for r in runs)
        self.system = statistics.median(r[2] for r in runs)

    def __str__(self) -> str:
        return f"{self.wall:.3f} s (user {self.user:.3f}, system {self.system:.3f})"


def in_turns(commands: list[tuple[list[str], str | None]], turns: int, cwd: str) -> list[Median]:
    """One warm-up of each command, then `turns` turns of all of them in order."""
    for command, stdin_path in commands:
        timed(command, stdin_path, cwd)
    runs: list[list[tuple[float, float, float]]] = [[] for _ in commands]
    for _ in range(turns):
        for i, (command, stdin_path) in enumerate(commands):
            runs[i].append(timed(command, stdin_path, cwd))
    return [Median(r) for r in runs]


def i2_like_deck(path: str):
    """An I2-like Morse curve (De 0.085258 hartree, range 0.80486 / bohr, re 5.039 bohr, 127I 127I) through
    155 points from 4.215 to 16 bohr (115 levels below the first point), closer near the inner wall and the minimum than in the tail, as
    quantum chemists space them; the polynomial fit of the report is Norder 8."""
    depth, range_per_bohr, bond_length, points = 0.085258, 0.80486, 5.039, 155
    lines = ["1", "I2-like Morse curve to dissociation", f"{points} 8 0 0", f"{bond_length:.3f}"]
    for i in range(points):
        t = i / (points - 1)
        r = 4.215 + 11.785 * t * t
        decay = 1.0 - math.exp(-range_per_bohr * (r - bond_length))
        lines.append(f"{r:.6f} {depth * decay * decay - depth:.12f}")
    lines.append("127 127")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def load() -> str:
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.1f} {five:.1f} {fifteen:.1f} on {os.cpu_count()} processors"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--brevon", required=True)
    parser.add_argument("--shared", default=os.path.join(HERE, "..", "..", "shared", "bench"),
                        help="the shared bench folder (bench_deck.py, io_floor_file.c, numpy_peer.py)")
    parser.add_argument("--workdir", default=os.path.join("/dev/shm", f"brevon-shared-measure-{os.getuid()}"))
    parser.add_argument("--turns", type=int, default=5)
    parser.add_argument("--scaling-turns", type=int, default=3, help="turns of the 10,000-case analysis runs")
    args = parser.parse_args()

    program, shared, work = os.path.abspath(args.brevon), os.path.abspath(args.shared), args.workdir
    for name in ("bench_deck.py", "io_floor_file.c", "numpy_peer.py"):
        if not os.path.exists(os.path.join(shared, name)):
            print(f"shared_measure: no {name} in {shared}: the shared figures are skipped")
            return 0
    os.makedirs(work, exist_ok=True)
    floor = os.path.join(work, "io_floor_file")
    subprocess.run(["cc", "-O2", "-o", floor, os.path.join(shared, "io_floor_file.c")], check=True)
    decks = {}
    for cases in (10000, 1000):
        decks[cases] = os.path.join(work, f"bench-{cases}.deck")
        with open(decks[cases], "wb") as f:
            subprocess.run([sys.executable, os.path.join(shared, "bench_deck.py"), str(cases)], stdout=f, check=True)
    report, numerov = os.path.join(work, "big.report"), os.path.join(work, "nv.content")
    with open(decks[10000], "rb") as given, open(report, "wb") as out:
        subprocess.run([program], stdin=given, stdout=out, cwd=work, check=True)
    shutil.copyfile(os.path.join(work, "numerov.inp"), numerov)
    print(f"shared measure: {program} in {work}, {args.turns} turns ({load()})")

    plain, io_floor = in_turns([([program], decks[10000]), ([floor, report, numerov, "10000"], None)], args.turns, work)
    print(f"  plain run, 10000 cases: {plain}; I/O floor {io_floor}; ratio {plain.wall / io_floor.wall:.2f}")

    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    plain_k, peer = in_turns([([program], decks[1000]), ([python, os.path.join(shared, "numpy_peer.py")], decks[1000])],
                             args.turns, work)
    print(f"  plain run, 1000 cases: {plain_k.wall:.4f} s; numpy peer {peer.wall:.4f} s; "
          f"ratio {plain_k.wall / peer.wall:.3f}")

    json_file, page = os.path.join(work, "out.json"), os.path.join(work, "out.html")
    one_thread = [program, "--jobs", "1", "--json", json_file]
    with_json, with_page = in_turns([(one_thread, decks[1000]), (one_thread + ["--html", page], decks[1000])],
                                    args.turns, work)
    print(f"  one thread, 1000 cases: --json {with_json.wall:.3f} s, {with_json.wall:.3f} ms a case "
          f"(user {with_json.user:.3f} s); --json --html {with_page.wall:.3f} s, {with_page.wall:.3f} ms a case")

    i2_deck = os.path.join(work, "i2-like.deck")
    i2_like_deck(i2_deck)
    i2_command = [program, "--jobs", "1", "--json", os.path.join(work, "i2.json")]
    with open(i2_deck, "rb") as given, open(os.devnull, "wb") as out:
        subprocess.run(i2_command + ["--jmax", "30"], stdin=given, stdout=out, cwd=work, check=True)
    with open(i2_command[-1]) as f:
        first = json.loads(f.readline())
    # The curve through the points' levels: the object beside the fitted curve's that has levels.
    levels = [len(v["levels"]) for v in first.values() if isinstance(v, dict) and isinstance(v.get("levels"), list)]
    count = f"{max(levels)} levels on the curve through the points" if levels else "no levels found"
    j30, j100 = in_turns([(i2_command + ["--jmax", "30"], i2_deck), (i2_command + ["--jmax", "100"], i2_deck)],
                         args.turns, work)
    print(f"  I2-like curve, 155 points ({count}), --json on one thread: J to 30 {j30.wall:.3f} s, "
          f"J to 100 {j100.wall:.3f} s")

    processors = len(os.sched_getaffinity(0))
    counts = sorted({1, min(8, processors), processors})
    runs = [([program], decks[10000])] + [
        ([program, "--jobs", str(n), "--json", json_file, "--html", page], decks[10000]) for n in counts]
    measured = in_turns(runs, args.scaling_turns, work)
    print(f"  10000 cases, --json --html against the plain run {measured[0].wall:.3f} s "
          f"({args.scaling_turns} turns):")
    for n, m in zip(counts, measured[1:]):
        print(f"    --jobs {n}: {m}, ratio {m.wall / measured[0].wall:.2f}, "
              f"efficiency {measured[1].wall / (n * m.wall) * 100:.0f} %")
    print(f"  ({load()})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
