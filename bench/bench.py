#!/usr/bin/env python3
"""The program's benchmark: throughput, memory and start-up on generated decks.

usage: bench.py --brevon PROGRAM --io-floor IO_FLOOR --measure MEASURE [--workdir DIR] [--memory-dir DIR]
                [--cases N] [--html-cases M] [--repeat R] [--startup-runs S]

Makes two decks: one of N cases (default 10000) and one of a single case.
Each case is 50 points of a Morse potential near its minimum (the H2 ground
state's depth, range and bond length, the bond length moved a little from
case to case), fitted with Norder 8, Nexpnd 0 and Npert 0, as 1H 1H. Runs the
program on each deck with standard output to a file in DIR (its working
directory, so numerov.inp lands there too), then again in a directory on a
memory file system (--memory-dir, by default a folder in /dev/shm where that
exists; "none" skips it), and prints for each:

- cases per second on the large deck (best of R runs), and its user time per
  case;
- peak resident memory of the program on either deck (getrusage of the child,
  through the small launcher MEASURE, whose own size is all a child inherits);
- the I/O floor: io_floor making the system calls the large run cannot do
  without (the report's records with one write(2) each, numerov.inp tested,
  opened, cut, written and closed once per case) in the same directory (best
  of R runs), and the program's wall time as a multiple of it;
- start-up plus the one-case deck: wall time of S runs, minimum and median;
- the SHA-256 of the large run's report, to compare builds byte for byte;
- the large deck again with --json, in turns with runs without: wall times
  and their ratio (best of R runs each; the report must be the same bytes),
  the JSON file's size, and the wall and user time per case the analysis
  adds;
- a deck of the first M of those cases (default 1000) without
  and with --html, in turns: wall times and their ratio (best of R runs each;
  the report must be the same bytes), the page's size, and the time per case
  the page adds.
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
        self.wall, self.user, self.rss_kib = float(wall), float(user), int(rss)
        self.cpu = self.user + float(system)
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


def bench_in(work: str, args, program: str, floor: str, measure: str, with_json: bool) -> str:
    """Runs the decks and the floor with `work` as working directory (and the large deck with --json when
    `with_json`), prints the figures and returns the report's SHA-256."""
    os.makedirs(work, exist_ok=True)
    floor_work = os.path.join(work, "floor")
    os.makedirs(floor_work, exist_ok=True)
    big_deck, one_deck = os.path.join(work, "large.deck"), os.path.join(work, "one.deck")
    big_out, one_out = os.path.join(work, "large.out"), os.path.join(work, "one.out")
    floor_out = os.path.join(floor_work, "floor.out")
    write_deck(big_deck, args.cases)
    write_deck(one_deck, 1)

    big_runs = [run(measure, [program], big_deck, big_out, work) for _ in range(args.repeat)]
    big_time = min(m.wall for m in big_runs)
    big_rss = max(m.rss_kib for m in big_runs)
    big_cpu = min(m.cpu for m in big_runs)
    big_user = min(m.user for m in big_runs)
    with open(big_out, "rb") as f:
        report = f.read()
    records = report.count(b"\r\n")

    numerov = os.path.join(work, "numerov.inp")
    floor_command = [floor, big_out, numerov, str(args.cases)]
    floor_runs = [run(measure, floor_command, os.devnull, floor_out, floor_work) for _ in range(args.repeat)]
    floor_time = min(m.wall for m in floor_runs)
    with open(floor_out, "rb") as f:
        if f.read() != report:
            sys.exit("bench: the I/O floor did not write the report's bytes")

    if with_json:
        json_out, json_file = os.path.join(work, "large-json.out"), os.path.join(work, "large.json")
        # In turns with runs without, as for the page below: the ratio is
        # of runs made at the same moment.
        json_runs, beside_runs = [], []
        for _ in range(args.repeat):
            beside_runs.append(run(measure, [program], big_deck, big_out, work))
            json_runs.append(run(measure, [program, "--json", json_file], big_deck, json_out, work))
        json_time = min(m.wall for m in json_runs)
        beside_time = min(m.wall for m in beside_runs)
        json_user = min(m.user for m in json_runs) - min(m.user for m in beside_runs)
        json_rss = max(m.rss_kib for m in json_runs)
        if sha256(json_out) != sha256(big_out):
            sys.exit("bench: the report with --json differs from the report without")
        json_bytes = os.path.getsize(json_file)

        html_deck = os.path.join(work, "html.deck")
        write_deck(html_deck, args.html_cases)
        plain_out, html_out, page = (os.path.join(work, name) for name in ("html-plain.out", "html.out", "page.html"))
        # Each run with the page beside one without, so that a change of load
        # on the machine falls on both.
        plain_runs, html_runs = [], []
        for _ in range(args.repeat):
            plain_runs.append(run(measure, [program], html_deck, plain_out, work))
            html_runs.append(run(measure, [program, "--html", page], html_deck, html_out, work))
        plain_time = min(m.wall for m in plain_runs)
        html_time = min(m.wall for m in html_runs)
        if sha256(html_out) != sha256(plain_out):
            sys.exit("bench: the report with --html differs from the report without")
        page_bytes = os.path.getsize(page)

    one_runs = [run(measure, [program], one_deck, one_out, work) for _ in range(args.startup_runs)]
    one_times = sorted(m.wall for m in one_runs)
    one_rss = max(m.rss_kib for m in one_runs)

    mib = 1024.0
    digest = sha256(big_out)
    print(f"bench: {program} in {work}")
    print(f"  large deck: {args.cases} cases, {len(report)} report bytes in {records} records")
    print(f"  cases per second: {args.cases / big_time:.0f} ({big_time:.3f} s wall, "
          f"{big_cpu:.3f} s CPU, best of {args.repeat})")
    print(f"  user time per case: {big_user / args.cases * 1e6:.1f} us (best of {args.repeat})")
    print(f"  I/O floor: {floor_time:.3f} s wall (one write per record, numerov.inp once per case, "
          f"best of {args.repeat}); ratio {big_time / floor_time:.2f}")
    print(f"  peak resident memory: {big_rss / mib:.2f} MiB ({args.cases} cases), "
          f"{one_rss / mib:.2f} MiB (one case)")
    print(f"  start-up plus one case: {one_times[0] * 1e3:.2f} ms minimum, "
          f"{statistics.median(one_times) * 1e3:.2f} ms median of {args.startup_runs}")
    print(f"  report SHA-256: {digest}")
    if with_json:
        print(f"  with --json: {json_time:.3f} s wall against {beside_time:.3f} s without in turns (best of "
              f"{args.repeat}), ratio {json_time / beside_time:.2f}, "
              f"{(json_time - beside_time) / args.cases * 1e6:.0f} us more per case "
              f"({json_user / args.cases * 1e6:.0f} us of user time); "
              f"{json_bytes / 1e6:.1f} MB of JSON, {json_rss / mib:.2f} MiB peak resident")
        print(f"  with --html on {args.html_cases} cases: {html_time:.3f} s wall against {plain_time:.3f} s "
              f"without (best of {args.repeat}), ratio {html_time / plain_time:.2f}, "
              f"{(html_time - plain_time) / args.html_cases * 1e6:.0f} us more per case; "
              f"{page_bytes / 1e6:.1f} MB of page, {max(m.rss_kib for m in html_runs) / mib:.2f} MiB peak resident")
    return digest


def default_memory_dir() -> str:
    """A folder on /dev/shm, where the machine has that memory file system."""
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        return os.path.join("/dev/shm", f"brevon-bench-{os.getuid()}")
    return "none"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--brevon", required=True)
    parser.add_argument("--io-floor", required=True)
    parser.add_argument("--measure", required=True, help="the launcher bench/measure.cpp")
    parser.add_argument("--workdir", default="build-bench/run")
    parser.add_argument("--memory-dir", default=default_memory_dir(),
                        help='working directory on a memory file system ("none": skip)')
    parser.add_argument("--cases", type=int, default=10000)
    parser.add_argument("--html-cases", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--startup-runs", type=int, default=200)
    args = parser.parse_args()

    program = os.path.abspath(args.brevon)
    floor = os.path.abspath(args.io_floor)
    measure = os.path.abspath(args.measure)
    digests = [bench_in(os.path.abspath(args.workdir), args, program, floor, measure, with_json=True)]
    if args.memory_dir != "none":
        digests.append(bench_in(os.path.abspath(args.memory_dir), args, program, floor, measure, with_json=True))
    if len(set(digests)) != 1:
        sys.exit("bench: the reports of the two directories differ")
    return 0


if __name__ == "__main__":
    sys.exit(main())
