#!/usr/bin/env python3
"""Runs the program on one end-to-end deck and compares every output byte.

usage: run_deck.py [--json | --html [--jobs N,M...]] PROGRAM DECK_DIR SCRATCH_DIR

DECK_DIR holds `deck` (standard input) and the expected bytes: `expected.out`
(standard output), `expected.err` (standard error, empty when missing),
`expected.status` (exit status, 0 when missing) and, where the run writes
the vibrational-solver file, `expected.numerov.inp`. A `numerov.before`
file, when present, is the content numerov.inp has before the run. The run
happens in SCRATCH_DIR, emptied first.

With --json the program runs with "--json run.json" in SCRATCH_DIR: the
expected bytes are the same, and the JSON Lines file must agree with the
run (json_check.py). With --html it runs with both "--json run.json" and
"--html page.html", and the page must agree with the run too
(html_check.py). With --jobs as well, the run with --html is made with
"--jobs N" for the first N of the list and checked so, then again with each
other N of the list: every output (standard output and error, the status,
numerov.inp, the JSON Lines and the page) must be the same bytes as the
first run's.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import html_check  # noqa: E402
import json_check  # noqa: E402


def show(data: bytes) -> str:
    return data.decode("latin-1").replace("\r", "\\r").replace("\f", "\\f")


def line_around(data: bytes, offset: int) -> str:
    start = data.rfind(b"\n", 0, offset) + 1
    end = data.find(b"\n", offset)
    end = len(data) if end < 0 else end + 1
    return show(data[start:end])


def compare(what: str, actual: bytes, expected: bytes) -> bool:
    if actual == expected:
        return True
    offset = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                  min(len(actual), len(expected)))
    print(f"{what} differs at byte {offset} (actual {len(actual)} bytes, expected {len(expected)})")
    print(f"  expected: {line_around(expected, offset)!r}")
    print(f"  actual:   {line_around(actual, offset)!r}")
    return False


def read(path: str, default: bytes | None = b"") -> bytes | None:
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def main() -> int:
    arguments = sys.argv[1:]
    with_html = arguments[0] == "--html"
    with_json = arguments[0] in ("--json", "--html")
    if with_json:
        arguments = arguments[1:]
    jobs = []
    if with_html and arguments[0] == "--jobs":
        jobs = arguments[1].split(",")
        arguments = arguments[2:]
    program, deck_dir, scratch = arguments[:3]
    ok = run_once(program, deck_dir, scratch, with_json, with_html, jobs[:1])
    first = outputs_of(scratch)
    for count in jobs[1:]:
        ok &= run_once(program, deck_dir, scratch, with_json, with_html, [count])
        for name, data in outputs_of(scratch).items():
            what = f"{name} with --jobs {count} (against --jobs {jobs[0]})"
            if data is None or first[name] is None:
                if data != first[name]:
                    print(f"{what}: written by one run only")
                    ok = False
            else:
                ok = compare(what, data, first[name]) and ok
    return 0 if ok else 1


# Every output of the run in SCRATCH_DIR, by name; None for a file not written.
def outputs_of(scratch: str) -> dict[str, bytes | None]:
    names = ("stdout", "stderr", "status", "numerov.inp", "run.json", "page.html")
    return {name: read(os.path.join(scratch, name), None) for name in names}


def run_once(program: str, deck_dir: str, scratch: str, with_json: bool, with_html: bool, jobs: list[str]) -> bool:
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    before = read(os.path.join(deck_dir, "numerov.before"), None)
    if before is not None:
        with open(os.path.join(scratch, "numerov.inp"), "wb") as f:
            f.write(before)
    with open(os.path.join(deck_dir, "deck"), "rb") as deck:
        command = [os.path.abspath(program)] + (["--json", "run.json"] if with_json else []) + (
            ["--html", "page.html"] if with_html else []) + (["--jobs", jobs[0]] if jobs else [])
        run = subprocess.run(command, stdin=deck, capture_output=True, cwd=scratch, timeout=60)
    # Kept beside the files for the comparison of several --jobs.
    for name, data in (("stdout", run.stdout), ("stderr", run.stderr), ("status", b"%d" % run.returncode)):
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    ok = compare("standard output", run.stdout, read(os.path.join(deck_dir, "expected.out")))
    ok &= compare("standard error", run.stderr, read(os.path.join(deck_dir, "expected.err")))
    status = int(read(os.path.join(deck_dir, "expected.status"), b"0").strip() or b"0")
    if run.returncode != status:
        print(f"exit status {run.returncode}, expected {status}")
        ok = False
    expected_file = read(os.path.join(deck_dir, "expected.numerov.inp"), None)
    actual_file = read(os.path.join(scratch, "numerov.inp"), None)
    if expected_file is None:
        if actual_file is not None and actual_file != before:
            print("numerov.inp was written, but no expected.numerov.inp exists")
            ok = False
    elif actual_file is None:
        print("numerov.inp was not written")
        ok = False
    else:
        ok &= compare("numerov.inp", actual_file, expected_file)
    if with_json:
        json_bytes = read(os.path.join(scratch, "run.json"), None)
        problems = ["run.json was not written"] if json_bytes is None else json_check.check(
            json_bytes, run.stdout, run.stderr, run.returncode)
        for problem in problems:
            print("run.json: " + problem)
        ok &= not problems
    if with_html and json_bytes is not None:
        page = read(os.path.join(scratch, "page.html"), None)
        cases = json_check.case_lines(json_bytes)
        problems = ["page.html was not written"] if page is None else html_check.check(
            page, cases, run.stdout, run.stderr)
        for problem in problems:
            print("page.html: " + problem)
        ok &= not problems
    return ok


if __name__ == "__main__":
    sys.exit(main())
