#!/usr/bin/env python3
"""The program's benchmark: throughput, memory and start-up on generated decks.

usage: bench.py --brevon PROGRAM --io-floor IO_FLOOR --measure MEASURE [--workdir DIR] [--memory-dir DIR]
                [--cases N] [--html-cases M] [--repeat R] [--startup-runs S] [--analysis-repeat A]
                [--analysis-threads ANALYSIS_THREADS]

Makes decks of Morse potentials near their minimum, 50 points a case fitted
with Norder 8, Nexpnd 0 and Npert 0, the bond length moved a little from
case to case: a light molecule (the H2 ground state's depth, range and bond
length, as 1H 1H) and a heavy one (the CO ground state's, as 12C 16O, with
many more levels under the points). Runs the program with standard output
to a file in DIR (its working directory, so numerov.inp lands there too),
then again in a directory on a memory file system (--memory-dir, by default
a folder in /dev/shm where that exists; "none" skips it), and prints for
each:

- the light deck of N cases (default 10000) in R turns (default 5) with the
  I/O floor: io_floor making the system calls the run cannot do without
  (the report's records with one write(2) each, numerov.inp tested, opened,
  cut, written and closed once per case) in the same directory. Medians of
  the turns: cases per second, user time per case, the floor and the ratio
  of the two medians (a best-of figure flatters either side differently on
  a shared machine; the best of each is printed beside);
- peak resident memory of the program on the large deck and on one case
  (getrusage of the child, through the small launcher MEASURE, whose own
  size is all a child inherits);
- start-up plus the one-case deck: wall time of S runs, minimum and median;
- the SHA-256 of the large run's report, to compare builds byte for byte;
- the large deck again with --json, in turns with runs without: median wall
  times and their ratio (the report must be the same bytes), the JSON
  file's size, and the wall and user time per case the analysis adds;
- a deck of the first M of those cases (default 1000) without and with
  --html, in turns: median wall times and their ratio, the page's size;
- on the memory file system only (the working directory when there is
  none): both molecules' decks of N cases with --json --html on 1, 2, 4, 8
  and all the processors the bench may use (--jobs), in A turns (default
  3) with the plain run: median wall and user times, the ratio to the
  plain run's wall time, the parallel efficiency T(1) / (n T(n)) and peak
  resident memory; every output must be the same bytes for every n. With
  --analysis-threads, that program times the same cases' analysis and
  formatting alone on each n (no run beside it, nothing written).
"""
import argparse
import hashlib
import math
import os
import statistics
import subprocess
import sys


class Molecule:
    """A Morse curve near its minimum and the deck's isotope numbers."""

    def __init__(self, name: str, depth: float, range_per_bohr: float, bond_length: float, first_r: float,
                 step: float, decimals: int, isotopes: str):
        self.name, self.depth, self.range, self.bond_length = name, depth, range_per_bohr, bond_length
        self.first_r, self.step, self.decimals, self.isotopes = first_r, step, decimals, isotopes


# The H2 and CO ground states: depth (hartree), range (1/bohr), bond length (bohr); the first
# distance, the step and the decimals the distances are written with.
LIGHT = Molecule("light (H2-like, 1H 1H)", 0.1745, 1.03, 1.40, 1.0, 0.02, 2, "1 1")
HEAVY = Molecule("heavy (CO-like, 12C 16O)", 0.4127, 1.22, 2.132, 1.85, 0.012, 3, "12 16")


def morse_case(k: int, molecule: Molecule) -> list[str]:
    re = molecule.bond_length + 1e-5 * (k % 100)
    lines = [f"Morse potential near its minimum, case {k}", "50 8 0 0", f"{molecule.bond_length:.2f}"]
    for i in range(50):
        r = molecule.first_r + molecule.step * i
        energy = molecule.depth * (1 - math.exp(-molecule.range * (r - re))) ** 2 - molecule.depth
        lines.append(f"{r:.{molecule.decimals}f} {energy:.16f}")
    lines.append(molecule.isotopes)
    return lines


def write_deck(path: str, cases: int, molecule: Molecule = LIGHT):
    lines = [str(cases)]
    for k in range(1, cases + 1):
        lines += morse_case(k, molecule)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


class Measured:
    def __init__(self, line: str):
        wall, user, system, rss, status = line.split()
        self.wall, self.user, self.rss_kib = float(wall), float(user), int(rss)
        self.cpu = self.user + float(system)
        self.status = int(status)


class Run:
    """One command of a turn: its arguments, standard input and output files and working directory."""

    def __init__(self, command: list[str], stdin_path: str, stdout_path: str, cwd: str):
        self.command, self.stdin_path, self.stdout_path, self.cwd = command, stdin_path, stdout_path, cwd


def run(measure: str, what: Run) -> Measured:
    """One run through the launcher."""
    result = subprocess.run([measure, what.stdin_path, what.stdout_path] + what.command, cwd=what.cwd,
                            capture_output=True, text=True, check=True)
    measured = Measured(result.stdout)
    if measured.status != 0:
        sys.exit(f"bench: {what.command[0]} ended with status {measured.status}: {result.stderr}")
    return measured


def in_turns(measure: str, runs: list[Run], turns: int) -> list[list[Measured]]:
    """Each run once a turn, `turns` times, so that a change of load on the machine falls on all of them
    alike; the measurements of each run in the order given."""
    measured: list[list[Measured]] = [[] for _ in runs]
    for _ in range(turns):
        for i, what in enumerate(runs):
            measured[i].append(run(measure, what))
    return measured


def median(values) -> float:
    return statistics.median(values)


def median_wall(measured: list[Measured]) -> float:
    return median(m.wall for m in measured)


def sha256(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def same_report(path: str, reference: str, what: str):
    if sha256(path) != sha256(reference):
        sys.exit(f"bench: the report {what} differs from the report without")


def bench_in(work: str, args, program: str, floor: str, measure: str) -> str:
    """Runs the decks and the floor with `work` as working directory, prints the figures and returns the
    report's SHA-256."""
    os.makedirs(work, exist_ok=True)
    floor_work = os.path.join(work, "floor")
    os.makedirs(floor_work, exist_ok=True)
    big_deck, one_deck = os.path.join(work, "large.deck"), os.path.join(work, "one.deck")
    big_out, one_out = os.path.join(work, "large.out"), os.path.join(work, "one.out")
    floor_out = os.path.join(floor_work, "floor.out")
    write_deck(big_deck, args.cases)
    write_deck(one_deck, 1)

    # A first run makes the report and numerov.inp the floor writes.
    plain = Run([program], big_deck, big_out, work)
    run(measure, plain)
    with open(big_out, "rb") as f:
        report = f.read()
    records = report.count(b"\r\n")
    floor_run = Run([floor, big_out, os.path.join(work, "numerov.inp"), str(args.cases)], os.devnull, floor_out,
                    floor_work)
    big_runs, floor_runs = in_turns(measure, [plain, floor_run], args.repeat)
    big_time, floor_time = median_wall(big_runs), median_wall(floor_runs)
    big_user = median(m.user for m in big_runs)
    big_cpu = median(m.cpu for m in big_runs)
    big_rss = max(m.rss_kib for m in big_runs)
    with open(floor_out, "rb") as f:
        if f.read() != report:
            sys.exit("bench: the I/O floor did not write the report's bytes")

    json_out, json_file = os.path.join(work, "large-json.out"), os.path.join(work, "large.json")
    beside_runs, json_runs = in_turns(measure, [plain, Run([program, "--json", json_file], big_deck, json_out, work)],
                                      args.repeat)
    json_time, beside_time = median_wall(json_runs), median_wall(beside_runs)
    json_user = median(m.user for m in json_runs) - median(m.user for m in beside_runs)
    json_rss = max(m.rss_kib for m in json_runs)
    same_report(json_out, big_out, "with --json")
    json_bytes = os.path.getsize(json_file)

    html_deck = os.path.join(work, "html.deck")
    write_deck(html_deck, args.html_cases)
    plain_out, html_out, page = (os.path.join(work, name) for name in ("html-plain.out", "html.out", "page.html"))
    plain_runs, html_runs = in_turns(measure, [Run([program], html_deck, plain_out, work),
                                               Run([program, "--html", page], html_deck, html_out, work)],
                                     args.repeat)
    plain_time, html_time = median_wall(plain_runs), median_wall(html_runs)
    same_report(html_out, plain_out, "with --html")
    page_bytes = os.path.getsize(page)

    one_runs = [run(measure, Run([program], one_deck, one_out, work)) for _ in range(args.startup_runs)]
    one_times = sorted(m.wall for m in one_runs)
    one_rss = max(m.rss_kib for m in one_runs)

    mib = 1024.0
    digest = sha256(big_out)
    print(f"bench: {program} in {work}")
    print(f"  large deck: {args.cases} cases, {len(report)} report bytes in {records} records")
    print(f"  cases per second: {args.cases / big_time:.0f} ({big_time:.3f} s wall, "
          f"{big_cpu:.3f} s CPU, median of {args.repeat} in turns with the floor)")
    print(f"  user time per case: {big_user / args.cases * 1e6:.1f} us (median)")
    print(f"  I/O floor: {floor_time:.3f} s wall (one write per record, numerov.inp once per case, "
          f"median); ratio of the medians {big_time / floor_time:.2f} (best of each: "
          f"{min(m.wall for m in big_runs):.3f} s against {min(m.wall for m in floor_runs):.3f} s)")
    print(f"  peak resident memory: {big_rss / mib:.2f} MiB ({args.cases} cases), "
          f"{one_rss / mib:.2f} MiB (one case)")
    print(f"  start-up plus one case: {one_times[0] * 1e3:.2f} ms minimum, "
          f"{statistics.median(one_times) * 1e3:.2f} ms median of {args.startup_runs}")
    print(f"  report SHA-256: {digest}")
    print(f"  with --json: {json_time:.3f} s wall against {beside_time:.3f} s without in turns (medians of "
          f"{args.repeat}), ratio {json_time / beside_time:.2f}, "
          f"{(json_time - beside_time) / args.cases * 1e6:.0f} us more per case "
          f"({json_user / args.cases * 1e6:.0f} us of user time); "
          f"{json_bytes / 1e6:.1f} MB of JSON, {json_rss / mib:.2f} MiB peak resident")
    print(f"  with --html on {args.html_cases} cases: {html_time:.3f} s wall against {plain_time:.3f} s "
          f"without (medians of {args.repeat}), ratio {html_time / plain_time:.2f}, "
          f"{(html_time - plain_time) / args.html_cases * 1e6:.0f} us more per case; "
          f"{page_bytes / 1e6:.1f} MB of page, {max(m.rss_kib for m in html_runs) / mib:.2f} MiB peak resident")
    return digest


def thread_counts() -> list[int]:
    """1, 2, 4, 8 and every processor the bench may use, as far as there are processors."""
    available = len(os.sched_getaffinity(0))
    return sorted({n for n in (1, 2, 4, 8) if n <= available} | {available})


def bench_analysis(work: str, args, program: str, measure: str):
    """Both molecules' large decks with --json --html on several numbers of threads, in turns with the plain
    run."""
    os.makedirs(work, exist_ok=True)
    counts = thread_counts()
    print(f"bench: the analysis, --json --html on {args.cases} cases, in {work} (threads: --jobs)")
    for tag, molecule in (("light", LIGHT), ("heavy", HEAVY)):
        deck = os.path.join(work, f"{tag}.deck")
        write_deck(deck, args.cases, molecule)
        plain_out = os.path.join(work, f"{tag}.out")
        runs = [Run([program], deck, plain_out, work)]
        for n in counts:
            runs.append(Run([program, "--json", os.path.join(work, f"{tag}-{n}.json"), "--html",
                             os.path.join(work, f"{tag}-{n}.html"), "--jobs", str(n)], deck,
                            os.path.join(work, f"{tag}-{n}.out"), work))
        measured = in_turns(measure, runs, args.analysis_repeat)
        plain_time = median_wall(measured[0])
        print(f"  {molecule.name}: plain {plain_time:.3f} s wall, "
              f"{median(m.user for m in measured[0]):.3f} s user (medians of {args.analysis_repeat})")
        one_thread = median_wall(measured[1])
        for n, times in zip(counts, measured[1:]):
            same_report(os.path.join(work, f"{tag}-{n}.out"), plain_out, f"with --json --html --jobs {n}")
            for extension in ("json", "html"):
                if sha256(os.path.join(work, f"{tag}-{n}.{extension}")) != sha256(
                        os.path.join(work, f"{tag}-{counts[0]}.{extension}")):
                    sys.exit(f"bench: the {extension} output with --jobs {n} differs from --jobs {counts[0]}'s")
            wall = median_wall(times)
            print(f"    --json --html --jobs {n}: {wall:.3f} s wall, {median(m.user for m in times):.3f} s user, "
                  f"ratio {wall / plain_time:.2f} to the plain run, efficiency {one_thread / (n * wall) * 100:.0f} %, "
                  f"{max(m.rss_kib for m in times) / 1024.0:.2f} MiB peak resident")
        if args.analysis_threads:
            # The same cases' analysis and formatting alone: the pool's own efficiency, without the run
            # beside it (which bounds the wall time above) and without the files.
            print("    the analysis alone, nothing written (bench/analysis_threads):", flush=True)
            subprocess.run([args.analysis_threads, deck, str(args.analysis_repeat)] + [str(n) for n in counts],
                           check=True)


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
    parser.add_argument("--repeat", type=int, default=5, help="turns of each comparison")
    parser.add_argument("--analysis-repeat", type=int, default=3, help="turns of the analysis comparisons")
    parser.add_argument("--startup-runs", type=int, default=200)
    parser.add_argument("--analysis-threads", default=None, help="the program bench/analysis_threads.cpp")
    args = parser.parse_args()

    program = os.path.abspath(args.brevon)
    floor = os.path.abspath(args.io_floor)
    measure = os.path.abspath(args.measure)
    digests = [bench_in(os.path.abspath(args.workdir), args, program, floor, measure)]
    if args.memory_dir != "none":
        digests.append(bench_in(os.path.abspath(args.memory_dir), args, program, floor, measure))
    if len(set(digests)) != 1:
        sys.exit("bench: the reports of the two directories differ")
    analysis_dir = args.workdir if args.memory_dir == "none" else args.memory_dir
    bench_analysis(os.path.join(os.path.abspath(analysis_dir), "analysis"), args, program, measure)
    return 0


if __name__ == "__main__":
    sys.exit(main())
