#!/usr/bin/env python3
"""--html from the command line to the page's last section: refusals before
the deck is read, every way a run ends, a page lost during the run, and a
small page compared byte for byte with the one checked by eye.

usage: html_runs_test.py PROGRAM SCRATCH_DIR [--regenerate]

Every run is made twice, without and with --html (and --json beside it):
standard output, standard error, numerov.inp and the exit status must be the
same bytes, but for the one line and status of a lost page. --regenerate
rewrites golden/parabola.html from the program (look at it before
committing).
"""
import difflib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "json"))
import check_markup  # noqa: E402
import json_runs_test as json_runs  # noqa: E402

PARABOLA = json_runs.PARABOLA
GOLDEN_DECK = os.path.join(HERE, "golden", "parabola.deck")
GOLDEN_PAGE = os.path.join(HERE, "golden", "parabola.html")

FAILURES = []


def fail(what, message):
    FAILURES.append(f"{what}: {message}")
    print(f"FAIL {what}: {message}")


def run(program, scratch, deck, arguments, limit_file_size=None):
    """The legacy outputs (standard output, standard error, exit status,
    numerov.inp) of a run in `scratch`, and its page.html."""
    result, after, _ = json_runs.run(program, scratch, deck, arguments, limit_file_size)
    page_path = os.path.join(scratch, "page.html")
    page = open(page_path, "rb").read() if os.path.exists(page_path) else None
    return (result.stdout, result.stderr, result.returncode, after), page


def check_ends(program, scratch):
    """Each way a run ends: the page holds the finished cases, then a last
    section that says how the run ended, and the closing tags."""
    ends = [
        ("normal end", "2\n" + PARABOLA + PARABOLA, 2, "The run ended normally"),
        ("deck ending early", "2\n" + PARABOLA + "Cut short\n5 2 0 0\n1.5\n1.3 0.04\n", 1,
         "The run ended with an error in case 2 The report that ended it: F6501: end of file"),
        ("input error", "2\n" + PARABOLA + "Too many points\n201 2 1 1\n", 1,
         "The run ended with an error in case 2 The report that ended it: case 2: Npts is 201;"),
        ("trap in the arithmetic", "2\n" + PARABOLA + PARABOLA.replace("\n1 1\n", "\n1 5\n"), 1,
         "The run ended with an error in case 2 The report that ended it: M6103: floating-point error: "
         "divide by zero"),
        ("singular fit", "2\n" + PARABOLA + "No points\n0 2 1 1\n1.5\n", 1,
         "The run ended with an error in case 2 The report that ended it: Singular matrix in POLYFIT"),
        ("no case at all", "0\n", 0, "The run ended normally"),
        ("a bad case count", "two\n", 0, "The run ended with an error before its first case"),
    ]
    for what, deck, cases, last_words in ends:
        plain, _ = run(program, scratch, deck.encode(), [])
        observed, page = run(program, scratch, deck.encode(), ["--json", "run.json", "--html", "page.html"])
        if observed != plain:
            fail(what, "the legacy outputs differ with --json and --html")
        if page is None:
            fail(what, "no page")
            continue
        for problem in check_markup.check_file(os.path.join(scratch, "page.html")):
            fail(what, problem)
        text = page.decode()
        sections = text.count('<section class="case"')
        if sections != cases:
            fail(what, f"{sections} case sections, expected {cases}")
        last = text[text.rfind("<section"):]
        words = " ".join(re.sub(r"<[^>]+>", " ", last).replace("&#9888;", "").split())
        if last_words not in words:
            fail(what, f"the last section says {words[:200]!r}")


def check_refusals(program, scratch):
    """A bad option value is refused with status 2 before any deck is read."""
    refusals = [
        (["--html"], "brevon: option '--html' needs a FILE; see brevon --help\n"),
        (["--html", ""], "brevon: option '--html' needs a FILE; see brevon --help\n"),
        (["--html", "/nonexistent-directory/page.html"],
         "brevon: --html: cannot create /nonexistent-directory/page.html: No such file or directory; "
         "see brevon --help\n"),
        (["--html", "page.html", "--json", "page.html"],
         "brevon: --json and --html name the same FILE 'page.html'; see brevon --help\n"),
        (["--json", "page.html", "--html", "./page.html"],
         "brevon: --json and --html name the same file; see brevon --help\n"),
        (["--html", "numerov.inp"], "brevon: --html: 'numerov.inp' is the numerov.inp the run writes; "
                                    "see brevon --help\n"),
        (["--html", "./numerov.inp"], "brevon: --html: './numerov.inp' is the numerov.inp the run writes; "
                                      "see brevon --help\n"),
    ]
    for arguments, message in refusals:
        what = "refused " + " ".join(repr(a) for a in arguments)
        (stdout, stderr, status, numerov), _ = run(program, scratch, ("1\n" + PARABOLA).encode(), arguments)
        if (status, stdout, stderr.decode()) != (2, b"", message):
            fail(what, f"status {status}, stdout {stdout[:40]!r}, stderr {stderr!r}")
        if numerov is not None:
            fail(what, "the deck was run")


def check_lost_page(program, scratch):
    """A page that cannot be written during the run: the legacy outputs are
    whole, one line on standard error after them, exit status 1."""
    deck = ("2\n" + PARABOLA + PARABOLA).encode()
    losses = [
        ("full disk", ["--html", "/dev/full"], None, "brevon: lost output: /dev/full: No space left on device\n"),
        ("file-size limit", ["--html", "page.html"], 20000, "brevon: lost output: page.html: File too large\n"),
    ]
    for what, arguments, limit, line in losses:
        plain, _ = run(program, scratch, deck, [], limit)
        lost, _ = run(program, scratch, deck, arguments, limit)
        if (lost[0], lost[3]) != (plain[0], plain[3]):
            fail(what, "the report or numerov.inp differs")
        if lost[1] != plain[1] + line.encode():
            fail(what, f"standard error {lost[1][-120:]!r}")
        if lost[2] != 1:
            fail(what, f"exit status {lost[2]}")


def check_golden(program, scratch, regenerate):
    """The page of a one-case deck, byte for byte as it was checked by eye."""
    with open(GOLDEN_DECK, "rb") as f:
        _, page = run(program, scratch, f.read(), ["--html", "page.html"])
    if regenerate:
        with open(GOLDEN_PAGE, "wb") as f:
            f.write(page)
        print(f"wrote {GOLDEN_PAGE}")
        return
    with open(GOLDEN_PAGE, "rb") as f:
        expected = f.read()
    if page != expected:
        diff = difflib.unified_diff(expected.decode().splitlines(), page.decode().splitlines(), "golden", "run",
                                    lineterm="", n=1)
        fail("golden page", "differs from golden/parabola.html:\n" + "\n".join(list(diff)[:40]))


def main():
    program, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    regenerate = "--regenerate" in sys.argv[3:]
    if not regenerate:
        check_ends(program, scratch)
        check_refusals(program, scratch)
        check_lost_page(program, scratch)
    check_golden(program, scratch, regenerate)
    print(f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
