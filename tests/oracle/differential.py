#!/usr/bin/env python3
"""Differential check: random decks run through the program and through the
independent model; every byte of standard output, standard error, the exit
status and numerov.inp must agree.

usage: differential.py PROGRAM [--count N] [--seed S] [--keep DIR] [--mutated] [--json | --html] [--jobs N,M...]

With --json the program runs with "--json run.json": its bytes must still be
the model's, and the JSON Lines file must agree with the run
(tests/json_check.py). With --html it runs with both "--json run.json" and
"--html page.html", and the page must agree with the run too
(tests/html_check.py). With --jobs the program runs with "--jobs N" for the
first N of the list and is checked so, then again with each other N: every
output, the JSON Lines and the page included, must be the same bytes as the
first run's.
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brevon_model  # noqa: E402
import html_check  # noqa: E402
import json_check  # noqa: E402

FILLED_ISOTOPES = [1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 35, 37, 40, 41, 64,
                   66, 79, 81, 89, 127, 197, 210, 211, 222]


def real_text(rng: random.Random, value: float) -> str:
    """A deck spelling of a real, in one of the forms the reader accepts."""
    form = rng.randrange(8)
    if form == 0:
        return repr(value)
    if form == 1:
        return "%.6e" % value
    if form == 2:
        return ("%.10e" % value).replace("e", "d")
    if form == 3:
        return ("%.8e" % value).replace("e", "")  # sign-only exponent: 1.5-03
    if form == 4:
        return "%.17g" % value
    if form == 5:
        text = "%.5f" % value
        return text.replace("0.", ".", 1) if text.startswith("0.") else text
    return "%.12g" % value


def integer_text(rng: random.Random, value: int) -> str:
    """A deck spelling of an integer: plain, signed, or with a radix mark."""
    form = rng.randrange(10)
    if form == 0 and value >= 0:
        return "+%d" % value
    if form == 1 and value >= 0:
        return "16#%x" % value if rng.random() < 0.5 else "#%X" % value
    if form == 2 and value >= 0:
        return "2#" + bin(value)[2:]
    if form == 3:
        return "%s%d" % ("-" if value < 0 else "", abs(value))
    return str(value)


def separator(rng: random.Random) -> str:
    return rng.choice([" ", " ", "  ", ",", " , ", "\t"])


def curve_points(rng: random.Random, count: int, center: float):
    """Points of a Morse-like curve around `center`, with a little noise."""
    depth = rng.uniform(0.05, 0.4)
    width = rng.uniform(0.6, 2.0)
    spacing = rng.uniform(0.005, 0.1)
    noise = rng.choice([0.0, 0.0, 1e-9, 1e-6])
    points = []
    for k in range(count):
        r = center + (k - count / 2) * spacing + rng.uniform(-0.1, 0.1) * spacing
        e = depth * (1 - math.exp(-width * (r - center))) ** 2 - depth + rng.uniform(-noise, noise)
        points.append((r, e))
    if rng.random() < 0.1:
        rng.shuffle(points)
    if points and rng.random() < 0.05:
        points[rng.randrange(len(points))] = points[rng.randrange(len(points))]  # two at one distance
    return points


def one_case(rng: random.Random) -> str:
    npts = rng.choice([0, 1, 2, 3, 5, 8, 12, 20, 40, 120]) if rng.random() < 0.2 else rng.randrange(4, 30)
    norder = rng.choice([0, 1, 2, 3, 4, 5, 6, 8, 10, 13]) if rng.random() < 0.3 else rng.randrange(2, 8)
    nexpnd = rng.choice([0, 0, 1, 7, -3])
    npert = rng.choice([0, 0, 1])
    center = rng.uniform(0.8, 4.0)
    shift = center + rng.uniform(-0.3, 0.3) if rng.random() < 0.9 else rng.choice([0.0, -1.0, 1e3])
    title = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789.,()-") for _ in
                    range(rng.choice([0, 5, 20, 79, 80, 81, 95])))
    lines = [title]
    control = [integer_text(rng, v) for v in (npts, norder, nexpnd, npert)]
    if rng.random() < 0.1 and nexpnd == npert:
        lines.append(f"{npts}{separator(rng)}{norder}{separator(rng)}2*{nexpnd}")
    elif rng.random() < 0.1:
        lines.append(separator(rng).join(control[:2]))
        lines.append(separator(rng).join(control[2:]))
    else:
        lines.append(separator(rng).join(control) + rng.choice(["", "", " 99 extra", " /"]))
    lines.append(real_text(rng, shift))
    for r, e in curve_points(rng, npts, center):
        if rng.random() < 0.05:
            # Grid values whose decimal digits end in exact ties of the fields.
            r = round(r * 64) / 64
            e = round(e * 256) / 256
        roll = rng.random()
        if roll < 0.03:
            lines.append(real_text(rng, r))  # the energy on the next record
            lines.append(rng.choice(["", "   "]))
            lines.append(real_text(rng, e))
        elif roll < 0.05:
            lines.append(real_text(rng, r) + rng.choice([",", ", ,", " /"]))  # null energy
        elif roll < 0.06:
            lines.append("2*" + real_text(rng, r))
        elif roll < 0.065:
            lines.append(("%.5f %.8f" % (r, e)).replace(".", ","))  # decimal commas
        else:
            lines.append(real_text(rng, r) + separator(rng) + real_text(rng, e))
    if npert == 0:
        a = rng.choice(FILLED_ISOTOPES) if rng.random() < 0.97 else rng.choice([5, 0, 301, 8])
        b = rng.choice(FILLED_ISOTOPES)
        lines.append(f"{a}{separator(rng)}{b}")
    return "".join(line + rng.choice(["\n", "\n", "\r\n"]) for line in lines)


VALID_INTEGERS = ["1", "5", "3", "+2", "0", "2*", "3*1", "1*", "1*4", "2*5", "16#A", "#5", "2#101", "10#9",
                  "2*0", "4", "-0", "+", "-", "7\x1a8", "/", ",", ",,", " , "]
VALID_REALS = ["1.5", "1.4d0", "14e-1", "1.4+0", ".14e1", "140-2", "2*", "1*1.5", "/", ",", "1.45D+00"]
INVALID = ["2*3*4", "0*2", "-1*2", "37#1", "1#1", "16#1#2", "2147483648", "-02147483648", "-2147483648",
           "1.5", "1e3", "'a'", "\"q\"", "(1,2)", "x", "\f", "1.5E", ".", "1e400", "1e-400", "0x10", "4294967295",
           "16#FFFFFFFF"]


def token_line(rng: random.Random, valid: list) -> str:
    tokens = [rng.choice(valid) if rng.random() < 0.93 else rng.choice(INVALID) for _ in range(rng.randrange(0, 6))]
    return "".join(t + rng.choice([" ", " ", ",", "\t", "  "]) for t in tokens)


def reader_deck(rng: random.Random) -> bytes:
    """Random token records where the control values and the expansion point
    are read: the echo shows what the reader made of them."""
    lines = ["1", "Reader corners"] + [token_line(rng, VALID_INTEGERS) for _ in range(rng.randrange(1, 4))]
    lines += [token_line(rng, VALID_REALS) for _ in range(rng.randrange(1, 3))]
    lines += ["1.3 0.04", "1.4 0.01", "1.5 0.0", "1.6 0.01", "1.7 0.04", "1.8 0.09", "1 1", "1 1"]
    return "".join(line + rng.choice(["\n", "\n", "\r\n", "\rjunk\n"]) for line in lines).encode("latin-1")


def make_deck(rng: random.Random) -> bytes:
    if rng.random() < 0.3:
        return reader_deck(rng)
    cases = rng.choice([1, 1, 1, 2, 3])
    text = f"{cases}\n" + "".join(one_case(rng) for _ in range(cases))
    data = text.encode("latin-1")
    roll = rng.random()
    if roll < 0.05:
        data = data[: rng.randrange(len(data) + 1)]  # cut short
    elif roll < 0.08:
        data = data.rstrip(b"\r\n")  # no final line end
    return data


def run_program(program: str, deck: bytes, before: bytes | None, workdir: str, with_json: bool = False,
                with_html: bool = False, jobs: str | None = None):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    path = os.path.join(workdir, "numerov.inp")
    if before is not None:
        with open(path, "wb") as f:
            f.write(before)
    command = [program] + (["--json", "run.json"] if with_json else []) + (["--html", "page.html"] if with_html else [])
    command += ["--jobs", jobs] if jobs else []
    run = subprocess.run(command, input=deck, capture_output=True, cwd=workdir, timeout=60)
    after = open(path, "rb").read() if os.path.exists(path) else None
    return run.stdout, run.stderr, run.returncode, after


def read_file(path: str) -> bytes | None:
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def json_problems(workdir: str, stdout: bytes, stderr: bytes, status: int, with_html: bool = False) -> list[str]:
    path = os.path.join(workdir, "run.json")
    if not os.path.exists(path):
        return ["run.json was not written"]
    with open(path, "rb") as f:
        json_bytes = f.read()
    problems = json_check.check(json_bytes, stdout, stderr, status)
    if problems or not with_html:
        return problems
    page = os.path.join(workdir, "page.html")
    if not os.path.exists(page):
        return ["page.html was not written"]
    with open(page, "rb") as f:
        return ["page.html: " + p for p in html_check.check(f.read(), json_check.case_lines(json_bytes), stdout, stderr)]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", default=None, help="folder for the decks that differ")
    parser.add_argument("--mutated", action="store_true",
                        help="decks mutated from the end-to-end and example decks, as the soak makes them")
    parser.add_argument("--json", action="store_true", help="run with --json and check its file too")
    parser.add_argument("--html", action="store_true", help="run with --json and --html and check both files")
    parser.add_argument("--jobs", default=None, help="numbers of analysis threads, comma-separated: the outputs "
                        "of the later ones must be those of the first")
    args = parser.parse_args()
    jobs = args.jobs.split(",") if args.jobs else [None]
    rng = random.Random(args.seed)
    program = os.path.abspath(args.program)
    failures = 0
    if args.mutated:
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
        import soak  # noqa: E402
        sources = soak.source_decks([])
    with tempfile.TemporaryDirectory() as scratch:
        for index in range(args.count):
            deck = soak.make_deck(sources, args.seed, index)[0] if args.mutated else make_deck(rng)
            before = b"earlier content\r\n" if rng.random() < 0.3 else None
            expected = brevon_model.run(deck, before)
            workdir = os.path.join(scratch, "run")
            extra = args.json or args.html
            actual = run_program(program, deck, before, workdir, extra, args.html, jobs[0])
            want = (expected.stdout, expected.stderr, expected.status, expected.numerov)
            problems = json_problems(workdir, *actual[:3], args.html) if extra else []
            for count in jobs[1:]:
                other_dir = os.path.join(scratch, "run-" + count)
                other = run_program(program, deck, before, other_dir, extra, args.html, count)
                for name in ("run.json", "page.html") if extra else ():
                    other += (read_file(os.path.join(other_dir, name)),)
                    actual_file = read_file(os.path.join(workdir, name))
                    if other[-1] != actual_file:
                        problems.append(f"{name} with --jobs {count} differs from --jobs {jobs[0]}'s")
                if other[:4] != actual:
                    problems.append(f"the legacy outputs with --jobs {count} differ from --jobs {jobs[0]}'s")
            for problem in problems:
                print(f"deck {index} (seed {args.seed}): run.json: {problem}")
            if actual != want or problems:
                failures += 1
                names = ("standard output", "standard error", "exit status", "numerov.inp")
                differing = [n for n, a, w in zip(names, actual, want) if a != w]
                if differing:
                    print(f"deck {index} (seed {args.seed}) differs in: {', '.join(differing)}")
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, f"deck-{args.seed}-{index}"), "wb") as f:
                        f.write(deck)
    print(f"{args.count} decks, {failures} differing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
