#!/usr/bin/env python3
"""--json from the command line to the run line: refusals before the deck is
read, the run's error ends, and a file lost during the run.

usage: json_runs_test.py PROGRAM SCRATCH_DIR

Every run is made twice, without and with --json: standard output, standard
error, numerov.inp and the exit status must be the same bytes (but for the
one line and status of a lost file), the JSON file whole lines only, and its
run line the one written out below.
"""
import html
import json
import math
import os
import re
import resource
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import json_check  # noqa: E402

PARABOLA = "Test parabola\n5 2 0 0\n1.5\n1.3 0.04\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n1 1\n"

FAILURES = []


def fail(what: str, message: str):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def run(program, scratch, deck: bytes, arguments, limit_file_size=None):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    def limit():
        if limit_file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))

    result = subprocess.run([program] + arguments, input=deck, capture_output=True, cwd=scratch, timeout=60,
                            preexec_fn=limit)
    numerov = os.path.join(scratch, "numerov.inp")
    after = open(numerov, "rb").read() if os.path.exists(numerov) else None
    json_path = os.path.join(scratch, "run.json")
    written = open(json_path, "rb").read() if os.path.exists(json_path) else None
    return result, after, written


def run_line(status, exit_status, cases, error):
    return {"run": {"status": status, "exit_status": exit_status, "cases_completed": cases, "error": error}}


def check_ends(program, scratch):
    """Each way a run ends: the JSON file holds the finished cases and the run line."""
    ends = [
        ("normal end", "2\n" + PARABOLA + PARABOLA, run_line("normal", 0, 2, None)),
        ("deck ending early", "2\n" + PARABOLA + "Cut short\n5 2 0 0\n1.5\n1.3 0.04\n",
         run_line("error", 1, 1,
                  "F6501: end of file at deck line 15, reading case 2's point 2 of 5 (is Npts right?)")),
        ("input error", "2\n" + PARABOLA + "Too many points\n201 2 1 1\n",
         run_line("error", 1, 1, "case 2: Npts is 201; at most 200 points are allowed.")),
        ("trap in the arithmetic", "2\n" + PARABOLA + PARABOLA.replace("\n1 1\n", "\n1 5\n"),
         run_line("error", 1, 1, "M6103: floating-point error: divide by zero")),
        ("singular fit", "2\n" + PARABOLA + "No points\n0 2 1 1\n1.5\n",
         run_line("error", 1, 1, "Singular matrix in POLYFIT")),
        ("no case at all", "0\n", run_line("normal", 0, 0, None)),
    ]
    for what, deck, expected_run in ends:
        plain, plain_numerov, _ = run(program, scratch, deck.encode(), [])
        observed, observed_numerov, written = run(program, scratch, deck.encode(), ["--json", "run.json"])
        if (plain.stdout, plain.stderr, plain.returncode, plain_numerov) != (
                observed.stdout, observed.stderr, observed.returncode, observed_numerov):
            fail(what, "the legacy outputs differ with --json")
        if written is None:
            fail(what, "no run.json")
            continue
        for problem in json_check.check(written, observed.stdout, observed.stderr, observed.returncode):
            fail(what, problem)
        lines = written.decode().split("\n")
        if lines[-1] != "" or json.loads(lines[-2]) != expected_run:
            fail(what, f"run line {lines[-2]!r}, expected {json.dumps(expected_run)}")
        if len(lines) - 2 != expected_run["run"]["cases_completed"]:
            fail(what, f"{len(lines) - 2} case lines")


def morse_points(count, first, last, depth=0.41, decay=1.21, re=2.132):
    rs = [first + (last - first) * k / (count - 1) for k in range(count)]
    return "".join(f"{r!r} {depth * (1 - math.exp(-decay * (r - re))) ** 2!r}\n" for r in rs)


def check_extreme_decks(program, scratch):
    """Decks at the edges of what the analysis meets: the legacy outputs are
    the same bytes with --json, the file passes the checks, and no sentence
    carries a number that is not one."""
    parabola_points = "1.3 0.04\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n"
    decks = [
        ("one point", "1\nOne point\n1 0 1 1\n1.5\n1.5 0.0\n"),
        ("as many points as coefficients", "1\nThree\n3 2 0 0\n1.5\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1 1\n"),
        ("Norder 0 and 1", "2\nConstant\n5 0 1 1\n1.5\n" + parabola_points + "Line\n5 1 1 1\n1.5\n" +
         parabola_points),
        ("energies of 1e-300", "1\nTiny\n5 2 0 0\n1.5\n1.3 4e-300\n1.4 1e-300\n1.5 0.0\n1.6 1e-300\n"
         "1.7 4e-300\n1 1\n"),
        ("distances of 1e-8 bohr", "1\nTiny distances\n5 2 0 0\n1e-8\n1e-8 4e-2\n1.00001e-8 1e-2\n"
         "1.00002e-8 0.0\n1.00003e-8 1e-2\n1.00004e-8 4e-2\n1 1\n"),
        ("a maximum without isotopes", "1\nMaximum\n5 2 0 1\n1.5\n1.3 -0.04\n1.4 -0.01\n1.5 0.0\n"
         "1.6 -0.01\n1.7 -0.04\n"),
        ("degree 13 through 14 points", "1\nDegree 13\n14 13 0 0\n2.14\n" + morse_points(14, 1.95, 2.6) +
         "12 16\n"),
        ("a repeated case", "3\n" + ("Morse\n20 6 0 0\n2.14\n" + morse_points(20, 1.95, 2.6) + "12 16\n") * 3),
        ("an empty isotope slot after a good case", "2\nGood\n5 2 0 0\n1.5\n" + parabola_points +
         "1 1\nEmpty slot\n5 2 0 0\n1.5\n" + parabola_points + "5 5\n"),
    ]
    for what, deck in decks:
        plain, plain_numerov, _ = run(program, scratch, deck.encode(), [])
        observed, observed_numerov, written = run(program, scratch, deck.encode(), ["--json", "run.json"])
        if (plain.stdout, plain.stderr, plain.returncode, plain_numerov) != (
                observed.stdout, observed.stderr, observed.returncode, observed_numerov):
            fail(what, "the legacy outputs differ with --json")
        for problem in json_check.check(written or b"", observed.stdout, observed.stderr, observed.returncode):
            fail(what, problem)
        for line in (written or b"").decode("utf-8", "replace").splitlines()[:-1]:
            for sentence in json.loads(line)["warnings"]:
                if re.search(r"\b(-?nan|-?inf)\b", sentence, re.IGNORECASE):
                    fail(what, f"a warning with a number that is not one: {sentence}")


def check_titles(program, scratch):
    """Titles that each hold one kind of character JSON treats specially: the
    case line carries the title's exact JSON spelling, trailing blanks gone."""
    titles = [
        ('CO "bent" test', rb'"title":"CO \"bent\" test"'),
        ("back\\slash", rb'"title":"back\\slash"'),
        ("a\tb", rb'"title":"a\tb"'),
        ("\u00e5ngstr\u00f6m", '"title":"\u00e5ngstr\u00f6m"'.encode()),
        ("Latin-1 \udce9", b'"title":"Latin-1 \xef\xbf\xbd"'),
    ]
    for title, spelled in titles:
        deck = b"1\n" + (title + "   \n").encode("utf-8", "surrogateescape") + PARABOLA.split("\n", 1)[1].encode()
        observed, _, written = run(program, scratch, deck, ["--json", "run.json"])
        what = f"title {title!r}"
        if observed.returncode != 0 or written is None:
            fail(what, f"exit status {observed.returncode}, {observed.stderr[-200:]!r}")
            continue
        case_line = written.split(b"\n")[0]
        if spelled + b"," not in case_line:
            fail(what, f"the case line starts {case_line[:80]!r}, expected {spelled!r}")
        if json.loads(case_line)["title"] != title.encode("utf-8", "surrogateescape").decode("utf-8", "replace"):
            fail(what, f"reads back as {json.loads(case_line)['title']!r}")


def check_refusals(program, scratch):
    """A bad option value is refused with status 2 before any deck is read."""
    refusals = [
        (["--json"], "brevon: option '--json' needs a FILE; see brevon --help\n"),
        (["--json", ""], "brevon: option '--json' needs a FILE; see brevon --help\n"),
        (["--json", "/nonexistent-directory/run.json"],
         "brevon: --json: cannot create /nonexistent-directory/run.json: No such file or directory; "
         "see brevon --help\n"),
        (["--json", "."], "brevon: --json: cannot create .: Is a directory; see brevon --help\n"),
        (["--json", "a.json", "--json", "b.json"], "brevon: option '--json' is given twice; see brevon --help\n"),
    ]
    for arguments, message in refusals:
        what = "refused " + " ".join(repr(a) for a in arguments)
        result, numerov, _ = run(program, scratch, ("1\n" + PARABOLA).encode(), arguments)
        if (result.returncode, result.stdout, result.stderr.decode()) != (2, b"", message):
            fail(what, f"status {result.returncode}, stdout {result.stdout[:40]!r}, stderr {result.stderr!r}")
        if numerov is not None or os.path.exists(os.path.join(scratch, "b.json")):
            fail(what, "the deck was run")


def check_report_file_refused(program, scratch):
    """--json naming the file the report or standard error goes to is
    refused before the deck is read: the two would overwrite each other."""
    for stream, what in [("stdout", "standard output"), ("stderr", "standard error")]:
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        path = os.path.join(scratch, "report")
        with open(path, "wb") as out:
            streams = {"stdout": out, "stderr": subprocess.DEVNULL} if stream == "stdout" else {
                "stdout": subprocess.DEVNULL, "stderr": out}
            result = subprocess.run([program, "--json", "report"], input=("1\n" + PARABOLA).encode(), cwd=scratch,
                                    timeout=60, **streams)
        written = open(path, "rb").read()
        message = f"brevon: --json: 'report' is the file {what} goes to; see brevon --help\n".encode()
        refused = written == message if stream == "stderr" else written == b""
        if result.returncode != 2 or not refused or os.path.exists(os.path.join(scratch, "numerov.inp")):
            fail(f"--json onto {what}", f"status {result.returncode}, the file holds {written[:120]!r}")


def check_lost_file(program, scratch):
    """A file that cannot be written during the run: the legacy outputs are
    whole, one line on standard error after them, exit status 1."""
    deck = ("2\n" + PARABOLA + PARABOLA).encode()
    cut = ("2\n" + PARABOLA + "Cut short\n5 2 0 0\n").encode()
    losses = [
        ("full disk", deck, ["--json", "/dev/full"], None, "brevon: lost output: /dev/full: No space left on device\n"),
        ("full disk after an error", cut, ["--json", "/dev/full"], None,
         "brevon: lost output: /dev/full: No space left on device\n"),
        ("file-size limit", deck, ["--json", "run.json"], 1000, "brevon: lost output: run.json: File too large\n"),
    ]
    for what, deck_bytes, arguments, limit, line in losses:
        plain, plain_numerov, _ = run(program, scratch, deck_bytes, [], limit)
        lost, lost_numerov, _ = run(program, scratch, deck_bytes, arguments, limit)
        if (lost.stdout, lost_numerov) != (plain.stdout, plain_numerov):
            fail(what, "the report or numerov.inp differs")
        if lost.stderr != plain.stderr + line.encode():
            fail(what, f"standard error {lost.stderr[-120:]!r}")
        if lost.returncode != 1:
            fail(what, f"exit status {lost.returncode}")


def check_run_warnings(program, scratch):
    """The run's warnings on standard error also head the case line's
    warnings and the page's warning box, as sentences: a hand-typed deck with
    a decimal comma and two points at one distance."""
    deck = (b"1\nDecimal comma\n6 2 0 1\n1.4\n1.2 0.0203\n1.3 0,000198\n1.4 0.0\n1.4 0.0\n"
            b"1.5 0.01\n1.6 0.04\n")
    run_warnings = [
        "Point 2 of 6 at deck line 6 has '000198' left over after its two values: a decimal comma? "
        "('0,5' reads as the two values 0 and 5).",
        "Points 3 and 4 are at the same distance (1.400000 bohr).",
    ]
    on_stderr = ("\r\nwarning: case 1: point 2 of 6 at deck line 6 has '000198' left over after its two values: "
                 "a decimal comma? ('0,5' reads as the two values 0 and 5)\r\n"
                 "\r\nwarning: case 1: points 3 and 4 are at the same distance (1.400000 bohr)\r\n").encode()
    plain, _, _ = run(program, scratch, deck, [])
    observed, _, written = run(program, scratch, deck, ["--json", "run.json", "--html", "page.html"])
    what = "run warnings"
    if plain.stderr != on_stderr or observed.stderr != on_stderr:
        fail(what, f"standard error {plain.stderr!r} and {observed.stderr!r}")
    lines = (written or b"").decode("utf-8").splitlines()
    warnings = json.loads(lines[0])["warnings"] if len(lines) == 2 else []
    if warnings[:2] != run_warnings or any(w in run_warnings for w in warnings[2:]):
        fail(what, f"the case line's warnings are {warnings}")
    page = open(os.path.join(scratch, "page.html"), encoding="utf-8").read()
    box = re.search(r'<div class="warnings">.*?<ul>(.*?)</ul>', page, re.S)
    listed = [html.unescape(item) for item in re.findall(r"<li>(.*?)</li>", box.group(1), re.S)] if box else []
    if listed != warnings:
        fail(what, f"the page's warning box lists {listed}")


def main() -> int:
    program, scratch = os.path.abspath(sys.argv[1]), sys.argv[2]
    check_ends(program, scratch)
    check_extreme_decks(program, scratch)
    check_titles(program, scratch)
    check_run_warnings(program, scratch)
    check_refusals(program, scratch)
    check_report_file_refused(program, scratch)
    check_lost_file(program, scratch)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
