#!/usr/bin/env python3
"""The program's benchmark: throughput, memory and start-up on generated decks.

usage: bench.py --brevon PROGRAM --io-floor IO_FLOOR --measure MEASURE [--workdir DIR] [--cases N]
                [--repeat R] [--startup-runs S]

Makes two decks in DIR: one of N cases (default 10000) and one of a single
case. Each case is 50 points of a Morse potential near its minimum (the H2
ground state's depth, range and bond length, the bond length moved a little
from case to case), fitted with Norder 8, Nexpnd 0 and Npert 0, as 1H 1H.
Runs the program on each deck with standard output to a file in DIR (its
working directory, so numerov.inp lands there too), and prints:

- cases per second on the large deck (best of R runs);
- peak resident memory of the program on either deck (getrusage of the child,
  through the small launcher MEASURE, whose own size is all a child inherits);
- the I/O floor: io_floor writing the large run's report records with one
  write(2) each, to a file in DIR (best of R runs), and the program's wall
  time as a multiple of it;
- start-up plus the one-case deck: wall time of S runs, minimum and median;
- the SHA-256 of the large run's report, to compare builds byte for byte;
- the large deck again with --json: wall time and its ratio to the run
  without (best of R runs; the report must be the same bytes), the JSON
  file's size, and the time per case the analysis adds.
"""
import argparse
import hashlib
import math
import os
import statistics
import subprocess
import sys

DEPTH = 0.1745      # hartree
RANGE = 1.03        # 1/bohr
BOND_LENGTH = 1.40  # bohr


def morse_case(k: int) -> list[str]:
    re = BOND_LENGTH + 1e-5 * (k % 100)
    lines = [f"Morse potential near its minimum, case {k}", "50 8 0 0", "1.40"]
    for i in range(50):
        r = 1.0 + 0.02 * i
        energy = DEPTH * (1 - math.exp(-RANGE * (r - re))) ** 2 - DEPTH
        lines.append(f"{r:.2f} {energy:.16f}")
    lines.append("1 1")
    return lines


def write_deck(path: str, cases: int):
    lines = [str(cases)]
    for k in range(1, cases + 1):
        lines += morse_case(k)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


class Measured:
    def __init__(self, line: str):
        wall, user, system, rss, status = line.split()
        self.wall, self.cpu, self.rss_kib = float(wall), float(user) + float(system), int(rss)
        self.status = int(status)


def run(measure: str, command: list[str], stdin_path: str, stdout_path: str, cwd: str) -> Measured:
    """One run through the launcher, in `cwd`."""
    result = subprocess.run([measure, stdin_path, stdout_path] + command, cwd=cwd, capture_output=True,
                            text=True, check=True)
    measured = Measured(result.stdout)
    if measured.status != 0:
        sys.exit(f"bench: {command[0]} ended with status {measured.status}: {result.stderr}")
    return measured


def sha256(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--brevon", required=True)
    parser.add_argument("--io-floor", required=True)
    parser.add_argument("--measure", required=True, help="the launcher bench/measure.cpp")
    parser.add_argument("--workdir", default="build-bench/run")
    parser.add_argument("--cases", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--startup-runs", type=int, default=200)
    args = parser.parse_args()

    program = os.path.abspath(args.brevon)
    floor = os.path.abspath(args.io_floor)
    measure = os.path.abspath(args.measure)
    work = os.path.abspath(args.workdir)
    os.makedirs(work, exist_ok=True)
    big_deck, one_deck = os.path.join(work, "large.deck"), os.path.join(work, "one.deck")
    big_out, one_out = os.path.join(work, "large.out"), os.path.join(work, "one.out")
    floor_out = os.path.join(work, "floor.out")
    write_deck(big_deck, args.cases)
    write_deck(one_deck, 1)

    big_runs = [run(measure, [program], big_deck, big_out, work) for _ in range(args.repeat)]
    big_time = min(m.wall for m in big_runs)
    big_rss = max(m.rss_kib for m in big_runs)
    big_cpu = min(m.cpu for m in big_runs)
    with open(big_out, "rb") as f:
        report = f.read()
    records = report.count(b"\r\n")

    floor_runs = [run(measure, [floor, big_out], os.devnull, floor_out, work) for _ in range(args.repeat)]
    floor_time = min(m.wall for m in floor_runs)
    with open(floor_out, "rb") as f:
        if f.read() != report:
            sys.exit("bench: the I/O floor did not write the report's bytes")

    json_out, json_file = os.path.join(work, "large-json.out"), os.path.join(work, "large.json")
    json_runs = [run(measure, [program, "--json", json_file], big_deck, json_out, work)
                 for _ in range(args.repeat)]
    json_time = min(m.wall for m in json_runs)
    json_rss = max(m.rss_kib for m in json_runs)
    if sha256(json_out) != sha256(big_out):
        sys.exit("bench: the report with --json differs from the report without")
    json_bytes = os.path.getsize(json_file)

    one_runs = [run(measure, [program], one_deck, one_out, work) for _ in range(args.startup_runs)]
    one_times = sorted(m.wall for m in one_runs)
    one_rss = max(m.rss_kib for m in one_runs)

    mib = 1024.0
    print(f"bench: {program}")
    print(f"  large deck: {args.cases} cases, {len(report)} report bytes in {records} records")
    print(f"  cases per second: {args.cases / big_time:.0f} ({big_time:.3f} s wall, "
          f"{big_cpu:.3f} s CPU, best of {args.repeat})")
    print(f"  I/O floor: {floor_time:.3f} s wall (one write per record, best of {args.repeat}); "
          f"ratio {big_time / floor_time:.2f}")
    print(f"  peak resident memory: {big_rss / mib:.2f} MiB ({args.cases} cases), "
          f"{one_rss / mib:.2f} MiB (one case)")
    print(f"  start-up plus one case: {one_times[0] * 1e3:.2f} ms minimum, "
          f"{statistics.median(one_times) * 1e3:.2f} ms median of {args.startup_runs}")
    print(f"  report SHA-256: {sha256(big_out)}")
    print(f"  with --json: {json_time:.3f} s wall (best of {args.repeat}), ratio {json_time / big_time:.2f} "
          f"to the run without, {(json_time - big_time) / args.cases * 1e6:.0f} us more per case; "
          f"{json_bytes / 1e6:.1f} MB of JSON, {json_rss / mib:.2f} MiB peak resident")
    return 0


if __name__ == "__main__":
    sys.exit(main())
