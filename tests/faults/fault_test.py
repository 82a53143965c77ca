#!/usr/bin/env python3
"""Runs the program with one injected fault and compares the whole outcome.

usage: fault_test.py PROGRAM FAULT

The faults: standard output on a full device, standard output closed,
standard output beyond the file-size limit, a read-only numerov.inp, a
directory named numerov.inp, numerov.inp beyond the file-size limit, a
working directory that cannot be written, a deck that ends in the middle of
its second case, and many cases under a small limit of open descriptors.

Permission bits stop nothing for root, so the two permission faults run the
program as the unprivileged user 65534 (setpriv) when the test runs as root.
The program, its deck and its working directory then live in a scratch
directory under the system's temporary directory, which that user can reach
whatever the permissions of the build tree.

The expected bytes are derived by hand from the report's layouts for a deck
whose every value is exact in binary: the points of E = x^2 at displacements
-0.5, -0.25, 0, 0.25 and 0.5 bohr, fitted by a parabola about 2 bohr, give
the constants 0, 0 and 1 and residuals of exactly zero.
"""
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile

NOBODY = 65534

CASE_1 = (b"Exact parabola\r\n5 2 1 1\r\n2.0\r\n"
          b"1.5 0.25\r\n1.75 0.0625\r\n2.0 0.0\r\n2.25 0.0625\r\n2.5 0.25\r\n")
CASE_2_CUT = b"Cut short\r\n5 2 1 1\r\n2.0\r\n1.5 0.25\r\n1.75 0.0625\r\n"

ONE_CASE_DECK = b"1\r\n" + CASE_1
CUT_DECK = b"2\r\n" + CASE_1 + CASE_2_CUT


def blanks(n: int) -> str:
    return " " * n


def title_record(title: str) -> str:
    return " " + title.ljust(80)


def first_banner() -> list[str]:
    records = ["", blanks(30) + "Program Brevon", "", ""]
    for credit in ("Written by the Brevon developers",
                   "Diatomic potential energy curve analysis",
                   "Version 1.0, 22 December 2026"):
        records += ["", blanks(30) + credit, ""]
    return records


def later_banner() -> list[str]:
    return ["1", blanks(30) + "Program Brevon", "", ""]


def echo(title: str) -> list[str]:
    """Title, control values 5 2 1 1 and the initial shift 2.0."""
    return (["", "", title_record(title), ""]
            + ["", "", " Npts...........    5", " Norder.........    2",
               " Nexpnd.........    1", " Npert..........    1", ""]
            + ["", "", " The initial shift was (bohr) :", "", blanks(20) + "  2.000000"])


# The first half of the fit report, through the last potential constant:
# F10.6 of 2 is "  2.000000", F16.7 of 0 is ".0000000" in 16 columns, E15.6
# of 0 and of 1 are ".000000E+00" and ".100000E+01" in 15 columns.
CONSTANTS = (["", "", " The final shift is (bohr) :", "", blanks(20) + "  2.000000"]
             + ["", "", " The potential constants in atomic units :", "", ""]
             + [blanks(20) + "   0" + blanks(4) + blanks(8) + ".0000000",
                blanks(20) + "   1" + blanks(5) + blanks(4) + ".000000E+00",
                blanks(20) + "   2" + blanks(5) + blanks(4) + ".100000E+01"])


def residual_row(k: int, delta_r: str, energy: str) -> str:
    # (1X,0P,I2,3X,0P,F8.4,4X,0P,F15.8,4X,0P,F15.8,3X,1P,E14.3)
    return (" " + f"{k:2d}" + blanks(3) + delta_r.rjust(8) + blanks(4) + energy.rjust(15)
            + blanks(4) + energy.rjust(15) + blanks(3) + "0.000E+00".rjust(14))


RESIDUALS = (["", "", blanks(5) + "The sum of squares of residuals =         " + "0.000E+00".rjust(14),
              "", blanks(5) + "The standard deviation of the residuals = " + "0.000E+00".rjust(14), ""]
             + ["", blanks(7) + "Delta R" + blanks(10) + "Observed" + blanks(10) + "Predicted"
                + blanks(9) + "Pred-Obs", " " + "-" * 77]
             + [residual_row(1, "-.5000", ".25000000"), residual_row(2, "-.2500", ".06250000"),
                residual_row(3, ".0000", ".00000000"), residual_row(4, ".2500", ".06250000"),
                residual_row(5, ".5000", ".25000000")])

NUMEROV_CASE_1 = b"".join(
    line.encode() + b"\r\n"
    for line in [" R1(Angs),R2(Angs),Step number", " J0", " E0(cm-1),THRESHOLD", " Reduced Mass",
                 blanks(5) + "2.0000000000", blanks(6) + ".0000000000", blanks(6) + ".0000000000",
                 blanks(5) + "1.0000000000"]
    + ["   0.000000000000000E+000"] * 12)


def report_bytes(records: list[str]) -> bytes:
    """The report stream's bytes for records with the controls blank and 1,
    including the line end the end of run owes the last record."""
    out = []
    line_open = False
    for record in records:
        control = record[:1] or " "
        if control == "1":
            out.append("\r\n\f\r \r")
        elif line_open:
            out.append("\r\n")
        out.append(record[1:])
        line_open = True
    if line_open:
        out.append("\r\n")
    return "".join(out).encode()


def error_report(number: str, context: str, message: str) -> bytes:
    return f"\r\nrun-time error {number}{context}\r\n- {message}\r\n".encode()


class Scratch:
    """A directory the unprivileged user can reach, with its own copy of the
    program, removed afterwards."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="brevon-fault-")
        os.chmod(self.root, 0o755)
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)
        os.chmod(self.work, 0o777)

    def program(self, original: str) -> str:
        copy = os.path.join(self.root, "brevon")
        shutil.copy(original, copy)
        os.chmod(copy, 0o755)
        return copy

    def close(self):
        os.chmod(self.work, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


def run(program, deck: bytes, cwd, stdout=subprocess.PIPE, unprivileged=False, preexec=None):
    command = [program]
    if unprivileged and os.geteuid() == 0:
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + command
    with tempfile.TemporaryFile() as deck_file:
        deck_file.write(deck)
        deck_file.seek(0)
        return subprocess.run(command, stdin=deck_file, stdout=stdout, stderr=subprocess.PIPE,
                              cwd=cwd, timeout=60, preexec_fn=preexec)


class Check:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


def file_bytes(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


# ---------------------------------------------------------------------------
# The faults


def stdout_full(program, scratch, check):
    # The banner's first record is empty and writes nothing; the second one
    # meets the full device.
    with open("/dev/full", "wb") as full:
        result = run(program, ONE_CASE_DECK, scratch.work, stdout=full)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6422", ": WRITE(CON)", "no space left on device"))
    check.equal("numerov.inp", file_bytes(os.path.join(scratch.work, "numerov.inp")), None)


def stdout_closed(program, scratch, check):
    # A closed standard output is a failed write, not a write to whatever
    # file takes descriptor 1 next: the run ends before numerov.inp is opened.
    result = run(program, ONE_CASE_DECK, scratch.work, stdout=None, preexec=lambda: os.close(1))
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6421", ": WRITE(CON)", "Bad file descriptor"))
    check.equal("numerov.inp", file_bytes(os.path.join(scratch.work, "numerov.inp")), None)


def stdout_size_limit(program, scratch, check):
    # Beyond the file-size limit a write fails with EFBIG instead of killing
    # the run with SIGXFSZ; the report holds exactly the bytes up to the limit.
    limit = 512
    path = os.path.join(scratch.root, "report")

    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    with open(path, "wb") as report:
        result = run(program, ONE_CASE_DECK, scratch.work, stdout=report, preexec=limit_file_size)
    full_report = report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS + RESIDUALS)
    check.true("the report must be longer than the limit", len(full_report) > limit)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr, error_report("F6421", ": WRITE(CON)", "File too large"))
    check.equal("standard output", file_bytes(path), full_report[:limit])


def numerov_read_only(program, scratch, check):
    # An existing read-only file is connected for reading; the cut at the
    # first record fails, and the old content stays.
    old = b"old content\r\n"
    path = os.path.join(scratch.work, "numerov.inp")
    with open(path, "wb") as f:
        f.write(old)
    os.chmod(path, 0o444)
    os.chmod(scratch.work, 0o755)  # the user can neither replace nor remove it
    result = run(program, ONE_CASE_DECK, scratch.work, unprivileged=True)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6421", ": WRITE(numerov.inp)", "access denied: the file is read-only"))
    check.equal("standard output", result.stdout,
                report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS))
    check.equal("numerov.inp", file_bytes(path), old)
    check.equal("numerov.inp mode", stat.S_IMODE(os.stat(path).st_mode), 0o444)


def numerov_directory(program, scratch, check):
    # A directory of that name opens for reading only; the first write is
    # refused with a message that says what is in the way.
    path = os.path.join(scratch.work, "numerov.inp")
    os.mkdir(path)
    result = run(program, ONE_CASE_DECK, scratch.work)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6421", ": WRITE(numerov.inp)", "access denied: Is a directory"))
    check.equal("standard output", result.stdout,
                report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS))
    check.true("numerov.inp is still a directory", os.path.isdir(path))


def numerov_size_limit(program, scratch, check):
    # The file's bytes stay in the unit's buffer until the case closes it:
    # the write beyond the limit fails at that close, and the case's report
    # stops there, before its residual half.
    limit = 100

    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    result = run(program, ONE_CASE_DECK, scratch.work, preexec=limit_file_size)
    check.true("the file must be longer than the limit", len(NUMEROV_CASE_1) > limit)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6421", ": WRITE(numerov.inp)", "File too large"))
    check.equal("standard output", result.stdout,
                report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS))
    check.equal("numerov.inp", file_bytes(os.path.join(scratch.work, "numerov.inp")),
                NUMEROV_CASE_1[:limit])


def many_cases_few_descriptors(program, scratch, check):
    # Every case closes numerov.inp again: forty cases run in a process that
    # may hold only a few descriptors open besides the three standard ones.
    cases = 40
    limit = 12

    def limit_descriptors():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

    deck = b"%d\r\n" % cases + CASE_1 * cases
    result = run(program, deck, scratch.work, preexec=limit_descriptors)
    check.equal("exit status", result.returncode, 0)
    check.equal("standard error", result.stderr, b"")
    one_case = echo("Exact parabola") + CONSTANTS + RESIDUALS
    records = first_banner() + one_case
    for _ in range(cases - 1):
        records += later_banner() + one_case
    # The stop line follows the last record's line end, and the end of run
    # owes the stop line one more.
    check.equal("standard output", result.stdout,
                report_bytes(records) + b"Stop - Program terminated.\r\n\r\n")
    check.equal("numerov.inp", file_bytes(os.path.join(scratch.work, "numerov.inp")), NUMEROV_CASE_1)


def directory_not_writable(program, scratch, check):
    os.chmod(scratch.work, 0o555)
    result = run(program, ONE_CASE_DECK, scratch.work, unprivileged=True)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6414", ": OPEN(numerov.inp)", "access denied: Permission denied"))
    check.equal("standard output", result.stdout,
                report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS))
    check.equal("directory content", os.listdir(scratch.work), [])


def deck_ends_in_case(program, scratch, check):
    # The second case's third point is missing: the report holds the whole
    # first case and the second case's echo, numerov.inp the first case's file.
    result = run(program, CUT_DECK, scratch.work)
    check.equal("exit status", result.returncode, 1)
    check.equal("standard error", result.stderr,
                error_report("F6501", ": READ(CON)",
                             "end of file at deck line 15, reading case 2's point 3 of 5 (is Npts right?)"))
    check.equal("standard output", result.stdout,
                report_bytes(first_banner() + echo("Exact parabola") + CONSTANTS + RESIDUALS
                             + later_banner() + echo("Cut short")))
    check.equal("numerov.inp", file_bytes(os.path.join(scratch.work, "numerov.inp")), NUMEROV_CASE_1)


FAULTS = {
    "stdout-full": stdout_full,
    "stdout-closed": stdout_closed,
    "stdout-size-limit": stdout_size_limit,
    "numerov-read-only": numerov_read_only,
    "numerov-directory": numerov_directory,
    "numerov-size-limit": numerov_size_limit,
    "many-cases-few-descriptors": many_cases_few_descriptors,
    "directory-not-writable": directory_not_writable,
    "deck-ends-in-case": deck_ends_in_case,
}


def main() -> int:
    program, fault = sys.argv[1:3]
    scratch = Scratch()
    check = Check()
    try:
        FAULTS[fault](scratch.program(os.path.abspath(program)), scratch, check)
    finally:
        scratch.close()
    for failure in check.failures:
        print(failure)
    print(f"{fault}: {'failed' if check.failures else 'passed'}")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
