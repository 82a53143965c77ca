#!/usr/bin/env python3
"""The analysis on worker threads at every end of a run: the outputs of a run
with --jobs 8 are the bytes of the same run with --jobs 1, and those of the
plain run where the legacy outputs are concerned.

usage: jobs_runs_test.py PROGRAM SCRATCH_DIR

Each run has many cases before its end, so that at the end several cases are
still on their way through the threads: a normal end, a floating-point trap
(its handler ends the run from inside the signal), the deck's end in the
middle of a case, and a --json file lost to a full disk. Each must leave
every case finished before its end written, in order, then the closing
records, with the same exit status.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import html_check  # noqa: E402
import json_check  # noqa: E402

CASES_BEFORE_THE_END = 120

# A parabola at five points, each case a little different.
def parabola(k: int) -> str:
    return f"Parabola {k}\n5 2 0 0\n1.5\n1.3 {0.04 + 1e-6 * k}\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n1 1\n"


# The highest power of the normal equations overflows: the trap M6104.
OVERFLOWING = "Overflowing\n3 8 1 1\n0.0\n0.5 1.0\n1e20 2.0\n0.25 3.0\n"
# A case the deck ends in.
CUT_SHORT = "Cut short\n5 2 0 0\n1.5\n1.3 0.04\n1.4 0.01\n"

ENDINGS = [
    # name, the case after those before, the exit status, the run line's status and the start of its error
    ("normal end", "", 0, "normal", None),
    ("trap", OVERFLOWING, 1, "error", "M6104: "),
    ("end of the deck", CUT_SHORT, 1, "error", "F6501: "),
]


def deck_of(last: str) -> bytes:
    count = CASES_BEFORE_THE_END + (1 if last else 0)
    return (f"{count}\n" + "".join(parabola(k) for k in range(1, CASES_BEFORE_THE_END + 1)) + last).encode()


def run(program: str, scratch: str, deck: bytes, arguments: list[str]) -> dict[str, bytes | int | None]:
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    done = subprocess.run([program] + arguments, input=deck, capture_output=True, cwd=scratch, timeout=60)
    outputs: dict[str, bytes | int | None] = {"stdout": done.stdout, "stderr": done.stderr, "status": done.returncode}
    for name in ("numerov.inp", "run.json", "page.html"):
        path = os.path.join(scratch, name)
        outputs[name] = open(path, "rb").read() if os.path.exists(path) else None
    return outputs


def main() -> int:
    program, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    for name, last, status, run_status, error in ENDINGS:
        deck = deck_of(last)
        plain = run(program, os.path.join(scratch, "plain"), deck, [])
        extra = ["--json", "run.json", "--html", "page.html"]
        one = run(program, os.path.join(scratch, "one"), deck, extra + ["--jobs", "1"])
        eight = run(program, os.path.join(scratch, "eight"), deck, extra + ["--jobs", "8"])
        for output in ("stdout", "stderr", "status", "numerov.inp"):
            if one[output] != plain[output]:
                failures.append(f"{name}: {output} with --jobs 1 differs from the plain run's")
        for output, data in eight.items():
            if data != one[output]:
                failures.append(f"{name}: {output} with --jobs 8 differs from --jobs 1's")
        if one["status"] != status:
            failures.append(f"{name}: exit status {one['status']}, expected {status}")
        if one["run.json"] is None or one["page.html"] is None:
            failures.append(f"{name}: run.json or page.html was not written")
            continue
        problems = json_check.check(one["run.json"], one["stdout"], one["stderr"], one["status"])
        lines = one["run.json"].decode().splitlines()
        cases = [json.loads(line)["case"] for line in lines[:-1]]
        if cases != list(range(1, CASES_BEFORE_THE_END + 1)):
            problems.append(f"the case lines are of cases {cases[:3]}...{cases[-3:]}")
        run_line = json.loads(lines[-1])["run"]
        error_as_expected = run_line["error"] is None if error is None else str(run_line["error"]).startswith(error)
        if run_line["status"] != run_status or run_line["cases_completed"] != CASES_BEFORE_THE_END or not error_as_expected:
            problems.append(f"the run line is {lines[-1]}")
        problems += html_check.check(one["page.html"], json_check.case_lines(one["run.json"]), one["stdout"],
                                     one["stderr"])
        failures += [f"{name}: {problem}" for problem in problems]

    # --json on a full disk, the page beside it: the loss is named once at the end, the page is whole.
    deck = deck_of("")
    extra = ["--json", "/dev/full", "--html", "page.html"]
    one = run(program, os.path.join(scratch, "one"), deck, extra + ["--jobs", "1"])
    eight = run(program, os.path.join(scratch, "eight"), deck, extra + ["--jobs", "8"])
    # The run's own warnings first, as without the options, then the loss.
    plain = run(program, os.path.join(scratch, "plain"), deck, [])
    lost = plain["stderr"] + b"brevon: lost output: /dev/full: No space left on device\n"
    if one["stderr"] != lost or one["status"] != 1:
        failures.append(f"full disk: standard error {one['stderr']!r}, status {one['status']}")
    for output, data in eight.items():
        if data != one[output]:
            failures.append(f"full disk: {output} with --jobs 8 differs from --jobs 1's")
    if one["page.html"] is None or one["page.html"].count(b'<section class="case"') != CASES_BEFORE_THE_END:
        failures.append("full disk: the page does not have every case")

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
